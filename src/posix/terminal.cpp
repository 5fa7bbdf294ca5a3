#include "posix/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX's, not <csignal>'s
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "posix/restore.hpp"
#include "tui/terminal_modes.hpp"

namespace kelvorn::posix {

namespace {

constexpr std::string_view CLEAR_SCREEN = "\x1b[m\x1b[2J\x1b[H";

[[noreturn]] void throw_errno(const char* what) {
    throw std::system_error(errno, std::system_category(), what);
}

// The open Terminal's share of the signals, global because a signal handler needs it and the
// handler cannot reach the object (the restore keeps its record the same way): the write end of
// its self-pipe for the SIGWINCH handler (-1 when none is open), and the SIGWINCH handling it
// replaced, to put back when it closes.
std::atomic<int> signal_pipe_write{-1};
struct sigaction previous_resize_action {};

void on_resize(int /*signal_number*/) {
    const int saved_errno = errno;
    const char byte = 'r';
    // Non-blocking: when the pipe is full, a repaint is already pending and this one adds nothing.
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe_write.load(), &byte, 1);
    errno = saved_errno;
}

// A pipe whose two ends are closed on exec and never block (pipe2 is not everywhere).
void open_signal_pipe(int (&fds)[2]) {
    if (::pipe(fds) == -1) {
        throw_errno("creating the signal pipe");
    }
    for (const int fd : fds) {
        const int fd_flags = ::fcntl(fd, F_GETFD);
        const int status_flags = ::fcntl(fd, F_GETFL);
        if (fd_flags == -1 || status_flags == -1 ||
            ::fcntl(fd, F_SETFD, fd_flags | FD_CLOEXEC) == -1 ||
            ::fcntl(fd, F_SETFL, status_flags | O_NONBLOCK) == -1) {
            const int error = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            throw std::system_error(error, std::system_category(), "setting up the signal pipe");
        }
    }
}

// A poll timeout in milliseconds that ends no earlier than `deadline`; -1 (forever) without one.
int poll_timeout(std::optional<tui::Time> deadline) {
    if (!deadline) {
        return -1;
    }
    const tui::Time left = *deadline - now();
    if (left <= tui::Time::zero()) {
        return 0;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
}

// At most this much input is read in one wait; the rest is read by the next, which comes at once
// while the events already read are handled.
constexpr std::size_t MOST_INPUT_PER_WAIT = std::size_t{64} * 1024;

// True when `fd` has something to read right now.
bool readable_now(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

tui::Time now() {
    return std::chrono::duration_cast<tui::Time>(
        std::chrono::steady_clock::now().time_since_epoch());
}

tui::ColourEnvironment colour_environment() {
    return tui::ColourEnvironment{std::getenv("TERM"), std::getenv("TERM_PROGRAM"),
                                  std::getenv("STY"), std::getenv("COLORTERM")};
}

void check_terminal(int input_fd, int output_fd) {
    if (::isatty(input_fd) != 1) {
        throw std::system_error(ENOTTY, std::system_category(), "standard input is not a terminal");
    }
    if (::isatty(output_fd) != 1) {
        throw std::system_error(ENOTTY, std::system_category(),
                                "standard output is not a terminal");
    }
    terminal_size(output_fd);
}

tui::Size terminal_size(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == -1) {
        throw_errno("reading the terminal size");
    }
    return tui::Size{ws.ws_col, ws.ws_row};
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, -1) == -1 && errno != EINTR) {
                throw_errno("waiting to write to the terminal");
            }
        } else {
            if (n == 0) {
                errno = EIO;
            }
            throw_errno("writing to the terminal");
        }
    }
}

void enter_full_screen(int output_fd) {
    record_alternate_screen(output_fd, true);
    record_bracketed_paste(output_fd, true);
    std::string bytes(tui::ALTERNATE_SCREEN.set);
    bytes.append(tui::BRACKETED_PASTE.set);
    write_all(output_fd, bytes);
}

void enable_raw_mode(int input_fd) {
    int recorded_fd = -1;
    termios mode{};
    if (recorded_raw_mode(recorded_fd, mode)) {
        return;
    }
    if (::tcgetattr(input_fd, &mode) == -1) {
        throw_errno("reading the terminal mode");
    }
    termios raw = mode;
    ::cfmakeraw(&raw);
    record_raw_mode(input_fd, mode, raw);
    while (::tcsetattr(input_fd, TCSADRAIN, &raw) == -1) {
        if (errno != EINTR) {
            const int error = errno;
            record_raw_mode_off();
            errno = error;
            throw_errno("switching the terminal to raw mode");
        }
    }
}

Terminal::Terminal() : Terminal(STANDARD_INPUT, STANDARD_OUTPUT) {}

Terminal::Terminal(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
    if (signal_pipe_write.load() != -1) {
        throw std::system_error(EBUSY, std::system_category(), "opening a second terminal");
    }
    open_signal_pipe(signal_pipe_);
    signal_pipe_write.store(signal_pipe_[1]);
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGWINCH, &action, &previous_resize_action) == -1) {
        const int error = errno;
        signal_pipe_write.store(-1);
        ::close(signal_pipe_[0]);
        ::close(signal_pipe_[1]);
        throw std::system_error(error, std::system_category(), "watching for resizes");
    }
    notify_on_resume(signal_pipe_[1]);
}

Terminal::~Terminal() {
    if (cursor_hidden_ && recorded_cursor_hidden()) {
        try {
            write_all(output_fd_, tui::CURSOR_HIDDEN.reset);
            record_cursor_hidden(output_fd_, false);
        } catch (const std::system_error& e) {
            // Still recorded as hidden: restore_terminal tries once more on the way out.
            std::fprintf(stderr, "Failed to show the cursor: %s (os error %d)\n", e.what(),
                         e.code().value());
        }
    }
    notify_on_resume(-1);
    ::sigaction(SIGWINCH, &previous_resize_action, nullptr);
    signal_pipe_write.store(-1);
    ::close(signal_pipe_[0]);
    ::close(signal_pipe_[1]);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes what the terminal shows
void Terminal::clear() {
    write_all(output_fd_, CLEAR_SCREEN);
}

void Terminal::write_frame(std::string_view bytes) {
    if (cursor_hidden_) {
        write_all(output_fd_, bytes);
        return;
    }
    std::string first(tui::CURSOR_HIDDEN.set);
    first.append(bytes);
    record_cursor_hidden(output_fd_, true);
    cursor_hidden_ = true;
    write_all(output_fd_, first);
}

Input Terminal::wait(std::optional<tui::Time> deadline) {
    bytes_.clear();
    Input input;
    // The input is polled at least once, even past the deadline; a signal ends a poll early.
    while (poll_once(poll_timeout(deadline), input) && bytes_.empty() && !input.repaint) {
    }
    input.bytes = bytes_;
    return input;
}

bool Terminal::poll_once(int timeout_ms, Input& input) {
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {signal_pipe_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready == 0) {
        return false;
    }
    if (ready < 0) {
        if (errno == EINTR) {
            return true;  // a signal: its notice, if any, is in the pipe for the next poll
        }
        throw_errno("waiting for input");
    }
    if (fds[1].revents != 0) {
        drain_signal_pipe();
        input.repaint = true;
    }
    if ((fds[0].revents & POLLNVAL) != 0) {
        errno = EBADF;
        throw_errno("waiting for input");
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        read_input();
    }
    return true;
}

void Terminal::read_input() {
    char buffer[4096];
    do {
        const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
        if (n > 0) {
            bytes_.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            throw std::system_error(EIO, std::system_category(), "standard input closed");
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else if (errno != EINTR) {
            throw_errno("reading input");
        }
    } while (bytes_.size() < MOST_INPUT_PER_WAIT && readable_now(input_fd_));
}

void Terminal::drain_signal_pipe() {
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(signal_pipe_[0], buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR)) {
            continue;
        }
        return;  // empty (EAGAIN)
    }
}

}  // namespace kelvorn::posix
