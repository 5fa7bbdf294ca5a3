/*
 * Takes the terminal over, sends it frames and turns input bytes and signals into events, all on
 * plain file descriptors. A frame goes from begin_frame, which sizes next_, to finish_frame, which
 * encodes it against previous_, writes it and swaps the two. Waiting runs in wait_until, which
 * alternates take_ready_event with poll_once until there is an event or the deadline is past. The
 * resize handler writes a byte to a pipe that poll_once watches beside the input. Both halves
 * share repaint_: a resize seen while waiting makes the next frame a full one.
 */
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

constexpr std::string_view ENTER_FULL_SCREEN = "\x1b[?1049h\x1b[?2004h";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view CLEAR_SCREEN = "\x1b[m\x1b[2J\x1b[H";

[[noreturn]] void throw_errno(const char* what) {
    throw std::system_error(errno, std::system_category(), what);
}

// The write end of the open Terminal's self-pipe, for the SIGWINCH handler; -1 when none is open.
// Like the restore state, a signal handler needs it, so it cannot live in the object.
std::atomic<int> signal_pipe_write{-1};
struct sigaction previous_resize_action {};

// A signal can land between a failed call and the code that reads its errno, so errno is put back.
// The byte's value carries nothing; drain_signal_pipe discards it.
void on_resize(int) {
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

// Rounds up: rounding down would turn the last 0.4 ms into a timeout of 0 and make wait_until
// spin. A wait beyond INT_MAX milliseconds is cut to that, and wait_until polls again as the
// deadline is not reached.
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
            // Sleeps until the descriptor takes bytes again instead of spinning on EAGAIN. An
            // interrupted poll just leads to another write attempt.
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
    write_all(output_fd, ENTER_FULL_SCREEN);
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
    // Recorded before the switch, so a signal during tcsetattr finds the mode to put back. If the
    // switch fails the record is dropped, or a later call would take raw mode for on and return
    // early.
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

// The pipe exists before its write end is published, and that is published before the handler is
// installed, so the handler has a pipe from its first signal on. A throwing constructor runs no
// destructor, so the failure path undoes these steps itself.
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
            write_all(output_fd_, SHOW_CURSOR);
            // Cleared only after the write went through, whereas hiding is recorded before its
            // write: a failure leaves the restore a step too many rather than one too few.
            record_cursor_hidden(output_fd_, false);
        } catch (const std::system_error& e) {
            // Still recorded as hidden: restore_terminal tries once more on the way out.
            std::fprintf(stderr, "Failed to show the cursor: %s (os error %d)\n", e.what(),
                         e.code().value());
        }
    }
    // Both writers are detached before the pipe is closed, since a late write could hit a closed
    // descriptor or another file that reused its number.
    notify_on_resume(-1);
    ::sigaction(SIGWINCH, &previous_resize_action, nullptr);
    signal_pipe_write.store(-1);
    ::close(signal_pipe_[0]);
    ::close(signal_pipe_[1]);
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
    const Size terminal = size();
    // A 3000 x 50 terminal gives a 2048 x 50 frame. The comparison below uses this capped size,
    // not the terminal's.
    const Size frame{std::min(terminal.width, MAX_FRAME.width),
                     std::min(terminal.height, MAX_FRAME.height)};
    if (frame.width != previous_.width() || frame.height != previous_.height()) {
        repaint_ = true;
    }
    next_.reset(frame.width, frame.height);
    return next_;
}

void Terminal::finish_frame() {
    encode_diff(repaint_ ? nullptr : &previous_, next_, bytes_, colour_mode_);
    // The hide sequence goes in front of the first frame's bytes, so both leave in the same
    // write_all call. Later frames skip it.
    if (!cursor_hidden_) {
        bytes_.insert(0, HIDE_CURSOR);
        record_cursor_hidden(output_fd_, true);
        cursor_hidden_ = true;
    }
    // Should the write fail part-way, what the terminal shows is unknown: repaint in full next
    // time.
    repaint_ = true;
    write_all(output_fd_, bytes_);
    // Reached only when the frame was written whole, so previous_ holds what the next diff may
    // build on.
    std::swap(previous_, next_);
    repaint_ = false;
}

bool Terminal::wait_for_event(std::chrono::milliseconds timeout) {
    return wait_until(Clock::now() + std::max(timeout, std::chrono::milliseconds{0}));
}

Event Terminal::read_event() {
    wait_until(std::nullopt);
    if (repaint_ready_) {
        repaint_ready_ = false;
        Event e;
        e.type = Event::Type::Resize;
        return e;
    }
    // Holds an event here: without a deadline wait_until returns only once there is one, and a
    // resize was ruled out above.
    const Event e = *ready_;
    ready_.reset();
    return e;
}

bool Terminal::wait_until(std::optional<Clock::time_point> deadline) {
    bool timed_out = false;  // the input is polled at least once, even past the deadline
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (take_ready_event(now)) {
            return true;
        }
        // A timed-out poll alone is not enough, as it may have ended with the ESC grace. A passed
        // deadline alone is not enough either, as bytes just read must still be decoded.
        if (timed_out && deadline && now >= *deadline) {
            return false;
        }
        timed_out = !poll_once(poll_timeout(deadline, now));
    }
}

bool Terminal::take_ready_event(Clock::time_point now) {
    // The decoder is asked only while no event waits, so none is overwritten. With a grace of 25
    // ms, an ESC read at 100 ms is still pending at 124 ms and is flushed at 125 ms. If the flush
    // yields no event, the loop asks the decoder again.
    while (!repaint_ready_ && !ready_) {
        ready_ = decoder_.next();
        if (ready_) {
            break;
        }
        if (!decoder_.has_pending() || now < pending_since_ + ESC_GRACE) {
            return false;
        }
        // Nothing followed within the grace: the pending bytes settle (a lone ESC is Esc).
        ready_ = decoder_.flush_pending();
    }
    return true;
}

int Terminal::poll_timeout(std::optional<Clock::time_point> deadline, Clock::time_point now) const {
    const int until_deadline = deadline ? milliseconds_until(*deadline, now) : -1;
    if (!decoder_.has_pending()) {
        return until_deadline;
    }
    const int until_grace_ends = milliseconds_until(pending_since_ + ESC_GRACE, now);
    // A deadline of -1 means no limit and must stay out of the min. With the deadline 100 ms away
    // and bytes that came 10 ms ago, the result is 15.
    return until_deadline < 0 ? until_grace_ends : std::min(until_deadline, until_grace_ends);
}

bool Terminal::poll_once(int timeout_ms) {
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
    // Several signals since the last poll merge into one Resize event.
    if (fds[1].revents != 0) {
        drain_signal_pipe();
        repaint_ready_ = true;
        repaint_ = true;
    }
    if ((fds[0].revents & POLLNVAL) != 0) {
        errno = EBADF;
        throw_errno("waiting for input");
    }
    // A hang-up or error is read too, so that read_input can throw for it; left alone, poll would
    // return at once again and again.
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        read_input();
    }
    return true;
}

void Terminal::read_input() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            // Each arrival restarts the grace, so a sequence coming in pieces stays together while
            // its gaps are shorter than ESC_GRACE.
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

void Terminal::drain_signal_pipe() {
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(signal_pipe_[0], buffer, sizeof buffer);
        // Reads on until the pipe is empty, as poll would report leftover bytes at once and cause
        // another Resize event. The read end does not block, so the loop ends.
        if (n > 0 || (n < 0 && errno == EINTR)) {
            continue;
        }
        return;  // empty (EAGAIN)
    }
}

}  // namespace kelvorn::tui
