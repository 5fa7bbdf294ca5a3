// A pseudo-terminal for tests of the terminal shell and the restore: the code under test gets the
// slave side as its terminal; the test reads what it wrote and types keys on the master side.
// Also a forked child for tests where the code under test must stop, be killed or exit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace kelvorn::test_support {

class Pty {
  public:
    Pty(unsigned short width = 40, unsigned short height = 12) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ == -1 || ::grantpt(master_) == -1 || ::unlockpt(master_) == -1) {
            throw std::runtime_error("no pseudo-terminal");
        }
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        marker_ = ::open(::ptsname(master_), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (slave_ == -1 || marker_ == -1) {
            throw std::runtime_error("cannot open the pseudo-terminal's slave side");
        }
        resize(width, height);
    }
    ~Pty() {
        ::close(marker_);
        ::close(slave_);
        ::close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int slave() const { return slave_; }
    int master() const { return master_; }

    void resize(unsigned short width, unsigned short height) {
        winsize ws{};
        ws.ws_col = width;
        ws.ws_row = height;
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }

    // True once the program's side has input to read, within `timeout`.
    bool readable_within(std::chrono::milliseconds timeout) const {
        pollfd p{slave_, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
    }

    // Keys typed on the terminal.
    void type(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0) {
                throw std::runtime_error("typing into the pseudo-terminal failed");
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // What has come through so far: reads until nothing more comes for `quiet_ms`. The system
    // passes what a program writes on with a delay of its own, so a program's last bytes may come
    // later; output() waits for them.
    std::string output_so_far(int quiet_ms) {
        std::string out;
        char buffer[4096];
        pollfd p{master_, POLLIN, 0};
        while (::poll(&p, 1, quiet_ms) > 0 && (p.revents & POLLIN) != 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

    // Everything the program has written so far, however late the system passes it on: a mark
    // written on the program's side now comes out after all of it, so this reads up to the mark
    // (and leaves the mark out).
    std::string output() {
        static constexpr std::string_view MARK = "{all read: pty mark}";
        std::string out;
        std::size_t marked = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < give_up) {
            if (marked < MARK.size()) {  // a full terminal takes the mark in parts as we read
                const ssize_t n = ::write(marker_, MARK.data() + marked, MARK.size() - marked);
                marked += n > 0 ? static_cast<std::size_t>(n) : 0;
            }
            out += output_so_far(1);
            const std::size_t at = out.find(MARK);
            if (at != std::string::npos) {
                return out.erase(at, MARK.size());
            }
        }
        throw std::runtime_error("the pseudo-terminal never passed the mark on; read: " + out);
    }

    // Reads until what was read ends with `ending`, or `timeout_ms` passes.
    std::string output_until(std::string_view ending, int timeout_ms = 5000) {
        std::string out;
        const auto give_up =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!std::string_view(out).ends_with(ending) &&
               std::chrono::steady_clock::now() < give_up) {
            out += output();
        }
        return out;
    }

    // Bytes written and not yet read, once there are more than `written_before` and that count
    // holds still for a while: with a writer far ahead of a reader that does not read, the writer
    // is then blocked. `written_before` is what the writer wrote before the write that is to
    // block: a count that holds still at that (the writer slowed down by a loaded machine on its
    // way to that write) says nothing about it. Gives up after a minute, on a writer that hangs.
    int unread_when_steady(int written_before) const {
        int last = -1;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (int steady = 0; steady < 5 && std::chrono::steady_clock::now() < give_up;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            int now = 0;
            ::ioctl(master_, FIONREAD, &now);
            steady = now == last && now > written_before ? steady + 1 : 0;
            last = now;
        }
        return last;
    }

    termios mode() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    int marker_ = -1;  // the slave side again, never blocking, for output()'s mark
};

inline bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag &&
           std::string_view(reinterpret_cast<const char*>(a.c_cc), sizeof a.c_cc) ==
               std::string_view(reinterpret_cast<const char*>(b.c_cc), sizeof b.c_cc) &&
           ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

inline bool is_raw(const termios& t) {
    return (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 &&
           (t.c_iflag & (IXON | ICRNL)) == 0 && (t.c_oflag & OPOST) == 0;
}

// A forked child running `body`, which must end the process itself (_exit, a signal); an
// exception out of it ends the child with status 99. A child still there at the end of the test
// is killed.
class Child {
  public:
    template <class Body>
    explicit Child(Body body) : pid_(::fork()) {
        if (pid_ == -1) {
            throw std::runtime_error("fork failed");
        }
        if (pid_ == 0) {
            try {
                body();
            } catch (...) {
            }
            std::_Exit(99);
        }
    }
    ~Child() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }

    // The next change of state (ended, stopped) within `timeout_ms`, as waitpid reports it; none
    // when nothing changed.
    std::optional<int> wait_for_change(int timeout_ms = 5000) {
        for (int waited = 0;; waited += 5) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_) {
                if (!WIFSTOPPED(status)) {
                    status_ = status;
                }
                return status;
            }
            if (waited >= timeout_ms) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

  private:
    pid_t pid_;
    std::optional<int> status_;  // once it has ended
};

}  // namespace kelvorn::test_support
