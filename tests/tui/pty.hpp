// A pseudo-terminal for tests of the terminal shell and the restore: the code under test gets the
// slave side as its terminal; the test reads what it wrote and types keys on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvorn::tui::test_support {

class Pty {
  public:
    Pty(unsigned short width = 40, unsigned short height = 12) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ == -1 || ::grantpt(master_) == -1 || ::unlockpt(master_) == -1) {
            throw std::runtime_error("no pseudo-terminal");
        }
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ == -1) {
            throw std::runtime_error("cannot open the pseudo-terminal's slave side");
        }
        resize(width, height);
    }
    ~Pty() {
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

    // Everything the program has written so far: reads until nothing more comes for `quiet_ms`.
    std::string output(int quiet_ms = 10) {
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

    termios mode() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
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

}  // namespace kelvorn::tui::test_support
