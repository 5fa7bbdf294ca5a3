#include "tui/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <system_error>

#include "tui/encoder.hpp"
#include "tui/restore.hpp"

namespace kelvorn::tui {

namespace {

constexpr std::string_view ENTER_ALTERNATE_SCREEN = "\x1b[?1049h";
constexpr std::string_view LEAVE_ALTERNATE_SCREEN = "\x1b[?1049l";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view CLEAR_SCREEN = "\x1b[m\x1b[2J\x1b[H";

[[noreturn]] void throw_errno(const char* what) {
    throw std::system_error(errno, std::system_category(), what);
}

// The write end of the open Terminal's self-pipe, for the SIGWINCH handler; -1 when none is open.
// Like the restore state, a signal handler needs it, so it cannot live in the object.
std::atomic<int> resize_pipe_write{-1};
struct sigaction previous_resize_action {};

void on_resize(int) {
    const int saved_errno = errno;
    const char byte = 'r';
    // Non-blocking: when the pipe is full, a resize is already pending and this one adds nothing.
    [[maybe_unused]] const ssize_t n = ::write(resize_pipe_write.load(), &byte, 1);
    errno = saved_errno;
}

int milliseconds_until(std::chrono::steady_clock::time_point when,
                       std::chrono::steady_clock::time_point now) {
    if (when <= now) {
        return 0;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
}

}  // namespace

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

void enter_alternate_screen(int output_fd) {
    record_alternate_screen(output_fd, true);
    write_all(output_fd, ENTER_ALTERNATE_SCREEN);
}

void leave_alternate_screen(int output_fd) {
    write_all(output_fd, LEAVE_ALTERNATE_SCREEN);
    record_alternate_screen(output_fd, false);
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
    record_raw_mode(input_fd, &mode);
    termios raw = mode;
    ::cfmakeraw(&raw);
    while (::tcsetattr(input_fd, TCSADRAIN, &raw) == -1) {
        if (errno != EINTR) {
            const int error = errno;
            record_raw_mode(input_fd, nullptr);
            errno = error;
            throw_errno("switching the terminal to raw mode");
        }
    }
}

void disable_raw_mode() {
    int input_fd = -1;
    termios saved{};
    if (!recorded_raw_mode(input_fd, saved)) {
        return;
    }
    while (::tcsetattr(input_fd, TCSADRAIN, &saved) == -1) {
        if (errno != EINTR) {
            throw_errno("switching raw mode off");
        }
    }
    record_raw_mode(input_fd, nullptr);
}

Terminal::Terminal() : Terminal(STANDARD_INPUT, STANDARD_OUTPUT) {}

Terminal::Terminal(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {
    if (resize_pipe_write.load() != -1) {
        throw std::system_error(EBUSY, std::system_category(), "opening a second terminal");
    }
    if (::pipe2(resize_pipe_, O_CLOEXEC | O_NONBLOCK) == -1) {
        throw_errno("creating the resize pipe");
    }
    resize_pipe_write.store(resize_pipe_[1]);
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGWINCH, &action, &previous_resize_action) == -1) {
        const int error = errno;
        resize_pipe_write.store(-1);
        ::close(resize_pipe_[0]);
        ::close(resize_pipe_[1]);
        throw std::system_error(error, std::system_category(), "watching for resizes");
    }
}

Terminal::~Terminal() {
    if (cursor_hidden_) {
        try {
            write_all(output_fd_, SHOW_CURSOR);
            record_cursor_hidden(output_fd_, false);
        } catch (const std::system_error& e) {
            // Still recorded as hidden: restore_terminal tries once more on the way out.
            std::fprintf(stderr, "Failed to show the cursor: %s (os error %d)\n", e.what(),
                         e.code().value());
        }
    }
    ::sigaction(SIGWINCH, &previous_resize_action, nullptr);
    resize_pipe_write.store(-1);
    ::close(resize_pipe_[0]);
    ::close(resize_pipe_[1]);
}

Size Terminal::size() const {
    winsize ws{};
    if (::ioctl(output_fd_, TIOCGWINSZ, &ws) == -1) {
        throw_errno("reading the terminal size");
    }
    return Size{ws.ws_col, ws.ws_row};
}

void Terminal::clear() {
    repaint_ = true;
    write_all(output_fd_, CLEAR_SCREEN);
}

Frame& Terminal::begin_frame() {
    const Size now = size();
    if (now.width != previous_.width() || now.height != previous_.height()) {
        repaint_ = true;
    }
    next_.reset(now.width, now.height);
    return next_;
}

void Terminal::finish_frame() {
    encode_diff(repaint_ ? nullptr : &previous_, next_, bytes_);
    if (!cursor_hidden_) {
        bytes_.insert(0, HIDE_CURSOR);
        record_cursor_hidden(output_fd_, true);
        cursor_hidden_ = true;
    }
    // Should the write fail part-way, what the terminal shows is unknown: repaint in full next
    // time.
    repaint_ = true;
    write_all(output_fd_, bytes_);
    std::swap(previous_, next_);
    repaint_ = false;
}

bool Terminal::wait_for_event(std::chrono::milliseconds timeout) {
    return wait_until(Clock::now() + std::max(timeout, std::chrono::milliseconds{0}));
}

Event Terminal::read_event() {
    wait_until(std::nullopt);
    if (resize_ready_) {
        resize_ready_ = false;
        Event e;
        e.type = Event::Type::Resize;
        return e;
    }
    const Event e = *ready_;
    ready_.reset();
    return e;
}

bool Terminal::wait_until(std::optional<Clock::time_point> deadline) {
    for (;;) {
        if (resize_ready_ || ready_) {
            return true;
        }
        if ((ready_ = decoder_.next())) {
            return true;
        }
        const Clock::time_point now = Clock::now();
        const bool pending = decoder_.has_pending();
        const Clock::time_point grace_end = pending_since_ + ESC_GRACE;
        if (pending && now >= grace_end) {
            ready_ = decoder_.flush_pending();
            continue;
        }
        int timeout_ms = deadline ? milliseconds_until(*deadline, now) : -1;
        if (pending) {
            const int grace_ms = milliseconds_until(grace_end, now);
            timeout_ms = timeout_ms < 0 ? grace_ms : std::min(timeout_ms, grace_ms);
        }

        pollfd fds[2] = {{input_fd_, POLLIN, 0}, {resize_pipe_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout_ms);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw_errno("waiting for input");
        }
        if (ready == 0) {
            const Clock::time_point after = Clock::now();
            if (pending && after >= grace_end) {
                continue;  // the lone ESC (or whatever is pending) is confirmed at the top
            }
            if (deadline && after >= *deadline) {
                return false;
            }
            continue;
        }
        if (fds[1].revents != 0) {
            drain_resize_pipe();
            resize_ready_ = true;
            repaint_ = true;
        }
        if ((fds[0].revents & POLLNVAL) != 0) {
            errno = EBADF;
            throw_errno("waiting for input");
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            read_input();
        }
    }
}

void Terminal::read_input() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            pending_since_ = Clock::now();
            return;
        }
        if (n == 0) {
            throw std::system_error(EIO, std::system_category(), "standard input closed");
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        }
        if (errno != EINTR) {
            throw_errno("reading input");
        }
    }
}

void Terminal::drain_resize_pipe() {
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(resize_pipe_[0], buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR)) {
            continue;
        }
        return;  // empty (EAGAIN)
    }
}

}  // namespace kelvorn::tui
