#include "posix/restore.hpp"

#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): sigaction is POSIX's, not <csignal>'s
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>
#include <system_error>

#include "tui/terminal_modes.hpp"

namespace kelvorn::posix {

namespace {

// The place of a play mode in tui::PLAY_MODES, which every loop over the modes follows.
constexpr std::size_t place_of(const tui::TerminalMode& mode) {
    std::size_t place = 0;
    while (place < tui::PLAY_MODES.size() && tui::PLAY_MODES[place].set != mode.set) {
        ++place;
    }
    return place;
}

// The record's bit of the play mode at `place`.
constexpr unsigned mode_bit(std::size_t place) {
    return 2U << place;
}

// The parts of the terminal this program changes, as bits of one word so that a signal handler
// can take the whole record at once: raw mode, and each play mode by its place in the table.
enum Part : unsigned {
    RAW_MODE = 1U << 0,
    ALTERNATE_SCREEN = mode_bit(place_of(tui::ALTERNATE_SCREEN)),
    BRACKETED_PASTE = mode_bit(place_of(tui::BRACKETED_PASTE)),
    CURSOR_HIDDEN = mode_bit(place_of(tui::CURSOR_HIDDEN)),
};
constexpr unsigned SCREEN_PARTS = mode_bit(tui::PLAY_MODES.size()) - mode_bit(0);
static_assert(SCREEN_PARTS == (ALTERNATE_SCREEN | BRACKETED_PASTE | CURSOR_HIDDEN),
              "each play mode has its part of the record");

// What the exit sequence writes besides the modes' resets: the end of a synchronized update a
// frame may have left open and the attributes' reset, then, before the alternate screen is left,
// the clear.
constexpr std::string_view RESET_ATTRIBUTES = "\x1b[m";
constexpr std::string_view CLEAR_SCREEN = "\x1b[H\x1b[2J";

// The terminal's restore state, global because signal handlers read it. (The layer's other
// globals serve signal handlers too: the signal stack below, and terminal.cpp's resize pipe and
// the resize handling it replaced.) It holds only lock-free atomics and plain data written before
// the bit that publishes it.
struct RestoreState {
    std::atomic<unsigned> changed{0};     // what is changed now
    std::atomic<unsigned> given_back{0};  // what a stop gave back, to be taken again on resume
    std::atomic<int> output_fd{STDOUT_FILENO};
    std::atomic<int> input_fd{STDIN_FILENO};
    std::atomic<int> resume_fd{-1};
    termios saved{};  // valid while RAW_MODE is in changed or given_back
    termios raw{};    // likewise
    std::atomic<bool> handlers_installed{false};
};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

constinit RestoreState state;

// Room for the fatal-signal handler when the fault is a stack overflow.
alignas(16) std::array<char, std::size_t{64} * 1024> signal_stack;

// Every signal whose default action ends the process, where the platform defines it. (SIGPOLL is
// the same as SIGIO where that ends the process, and as SIGEMT on some systems: listing a signal
// twice is harmless. Where SIGIO is ignored by default, it is not listed.)
constexpr std::array TERMINATING_SIGNALS = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// write(2) until done; async-signal-safe. Waits a little for a full non-blocking output. Returns
// 0, or the errno of the failure that made it give up.
int write_quietly(int fd, const char* data, std::size_t size) noexcept {
    int waits = 0;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits++ < 10) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return n == 0 ? EIO : errno;
        }
    }
    return 0;
}

// tcsetattr once the output queued so far is out; async-signal-safe. Returns 0 or errno.
int set_mode(int fd, const termios& mode) noexcept {
    while (::tcsetattr(fd, TCSADRAIN, &mode) == -1) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Bytes built up in a fixed buffer: no allocation in a signal handler.
class Sequence {
  public:
    // Room for the longest: the whole exit sequence.
    static constexpr std::size_t CAPACITY = 64;

    void add_if(bool wanted, std::string_view text) noexcept {
        if (wanted && length_ + text.size() <= bytes_.size()) {
            std::memcpy(bytes_.data() + length_, text.data(), text.size());
            length_ += text.size();
        }
    }
    int write_to(int fd) const noexcept { return write_quietly(fd, bytes_.data(), length_); }

  private:
    std::array<char, CAPACITY> bytes_{};
    std::size_t length_ = 0;
};

constexpr std::size_t exit_sequence_length() {
    std::size_t length =
        tui::SYNCHRONIZED_UPDATE.reset.size() + RESET_ATTRIBUTES.size() + CLEAR_SCREEN.size();
    for (const tui::TerminalMode& mode : tui::PLAY_MODES) {
        length += mode.reset.size();
    }
    return length;
}
static_assert(exit_sequence_length() <= Sequence::CAPACITY);

struct Failure {
    const char* what = nullptr;  // nullptr: nothing failed
    int error = 0;
};

// Undoes `parts`: the exit sequence in one write, the play modes reset in the reverse of the order
// they were set in; then the saved mode.
Failure undo(unsigned parts) noexcept {
    Failure failure;
    if ((parts & SCREEN_PARTS) != 0) {
        Sequence bytes;
        bytes.add_if(true, tui::SYNCHRONIZED_UPDATE.reset);
        bytes.add_if(true, RESET_ATTRIBUTES);
        for (std::size_t place = tui::PLAY_MODES.size(); place-- > 0;) {
            const bool changed = (parts & mode_bit(place)) != 0;
            // Cleared first: where a terminal ignores the alternate screen, the player gets a
            // clear window rather than the last frame.
            bytes.add_if(changed && mode_bit(place) == ALTERNATE_SCREEN, CLEAR_SCREEN);
            bytes.add_if(changed, tui::PLAY_MODES[place].reset);
        }
        if (const int error = bytes.write_to(state.output_fd.load())) {
            failure = {"giving the screen back", error};
        }
    }
    if ((parts & RAW_MODE) != 0) {
        const int error = set_mode(state.input_fd.load(), state.saved);
        if (error != 0 && failure.what == nullptr) {
            failure = {"switching raw mode off", error};
        }
    }
    return failure;
}

// Redoes `parts` after a stop: raw mode, then the play modes in one write, in their order.
void take_back(unsigned parts) noexcept {
    state.changed.fetch_or(parts);
    if ((parts & RAW_MODE) != 0) {
        set_mode(state.input_fd.load(), state.raw);
    }
    Sequence bytes;
    for (std::size_t place = 0; place < tui::PLAY_MODES.size(); ++place) {
        bytes.add_if((parts & mode_bit(place)) != 0, tui::PLAY_MODES[place].set);
    }
    bytes.write_to(state.output_fd.load());
}

// True when the terminal belongs to another process group of our session (the game was continued
// with `bg`); a terminal that is not our controlling one counts as ours.
bool in_background() noexcept {
    const pid_t owner = ::tcgetpgrp(state.output_fd.load());
    return owner != -1 && owner != ::getpgrp();
}

void set_mask(int how, int signal_number) noexcept {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    ::sigprocmask(how, &set, nullptr);
}

void reset_to_default(int signal_number) noexcept {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

// Sets `handler` for `signal_number`; no other signal interrupts it. Async-signal-safe.
bool set_handler(int signal_number, void (*handler)(int), int flags) noexcept {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = flags;
    return ::sigaction(signal_number, &action, nullptr) == 0;
}

// Our handling of `signal_number`, unless the process ignores it (HUP under nohup, say: the
// parent wants it ignored) or the system keeps it for itself (EINVAL: a tool such as valgrind
// reserves a real-time signal).
void handle(int signal_number, void (*handler)(int), int flags) {
    struct sigaction previous {};
    bool ours = ::sigaction(signal_number, nullptr, &previous) == 0;
    if (ours && (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) {
        return;
    }
    ours = ours && set_handler(signal_number, handler, flags);
    if (!ours && errno != EINVAL) {
        throw std::system_error(errno, std::system_category(), "sigaction");
    }
}

// (SA_RESETHAND is an unsigned constant on some systems.)
constexpr int FATAL_FLAGS = static_cast<int>(SA_ONSTACK | SA_RESETHAND);
constexpr int STOP_FLAGS = SA_RESTART;

void on_fatal_signal(int signal_number) {
    const int saved_errno = errno;
    restore_terminal();
    // The signal is blocked while this handler runs: re-raised with the default disposition, it is
    // delivered as soon as the handler returns and takes its default action (end, core dump).
    reset_to_default(signal_number);
    ::raise(signal_number);
    errno = saved_errno;
}

void on_stop(int signal_number) {
    const int saved_errno = errno;
    const unsigned parts = state.changed.exchange(0);
    undo(parts);
    state.given_back.fetch_or(parts);
    // Stop with the default action: the shell sees a stopped job. Execution goes on here once the
    // process is continued, or at once where the system discards the stop (an orphaned process
    // group).
    reset_to_default(signal_number);
    set_mask(SIG_UNBLOCK, signal_number);
    ::raise(signal_number);
    set_mask(SIG_BLOCK, signal_number);
    set_handler(signal_number, on_stop, STOP_FLAGS);
    // Taking the terminal back is the continue handler's job, also when the stop was discarded.
    // (Raised while one is pending it may be delivered twice: it is then left alone.)
    sigset_t pending;
    if (::sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) != 1) {
        ::raise(SIGCONT);
    }
    errno = saved_errno;
}

void on_continue(int /*signal_number*/) {
    const int saved_errno = errno;
    const unsigned given_back = state.given_back.exchange(0);
    // After an uncatchable stop nothing was given back, but the shell may have reset the terminal
    // while we were stopped: what is still recorded is taken again too.
    const unsigned parts = given_back | state.changed.load();
    if (parts != 0 && in_background()) {
        state.given_back.fetch_or(given_back);
        ::raise(SIGSTOP);  // the SIGCONT that brings us back runs this handler again
    } else {
        take_back(parts);
        if (const int fd = state.resume_fd.load(); fd != -1) {
            const char byte = 'c';
            [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
        }
    }
    errno = saved_errno;
}

[[noreturn]] void on_terminate() noexcept {
    restore_terminal();
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Fatal error: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "Fatal error: unknown exception\n");
        }
    }
    // Our SIGABRT handler has nothing left to do; the default action ends the program at once.
    reset_to_default(SIGABRT);
    std::abort();
}

void restore_at_exit() {
    restore_terminal();
}

void use_signal_stack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
        return;  // somebody (a sanitizer, say) already gave this thread one
    }
    stack_t ours{};
    ours.ss_sp = signal_stack.data();
    ours.ss_size = signal_stack.size();
    if (::sigaltstack(&ours, nullptr) == -1) {
        throw std::system_error(errno, std::system_category(), "sigaltstack");
    }
}

void handle_terminating_signals() {
    for (const int signal_number : TERMINATING_SIGNALS) {
        handle(signal_number, on_fatal_signal, FATAL_FLAGS);
    }
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        handle(signal_number, on_fatal_signal, FATAL_FLAGS);
    }
#endif
}

void set_part(int output_fd, Part part, bool on) noexcept {
    state.output_fd.store(output_fd);
    if (on) {
        state.changed.fetch_or(part);
    } else {
        state.changed.fetch_and(~static_cast<unsigned>(part));
    }
}

}  // namespace

void restore_terminal() noexcept {
    const int saved_errno = errno;
    state.given_back.store(0);
    undo(state.changed.exchange(0));
    errno = saved_errno;
}

void give_back_terminal() {
    state.given_back.store(0);
    const Failure failure = undo(state.changed.exchange(0));
    if (failure.what != nullptr) {
        throw std::system_error(failure.error, std::system_category(), failure.what);
    }
}

void install_restore_handlers() {
    if (state.handlers_installed.exchange(true)) {
        return;
    }
    use_signal_stack();
    handle_terminating_signals();
    handle(SIGTSTP, on_stop, STOP_FLAGS);
    handle(SIGCONT, on_continue, STOP_FLAGS);
    std::set_terminate(on_terminate);
    if (std::atexit(restore_at_exit) != 0) {
        throw std::system_error(ENOMEM, std::system_category(), "atexit");
    }
}

void record_alternate_screen(int output_fd, bool entered) noexcept {
    set_part(output_fd, ALTERNATE_SCREEN, entered);
}

void record_bracketed_paste(int output_fd, bool on) noexcept {
    set_part(output_fd, BRACKETED_PASTE, on);
}

void record_cursor_hidden(int output_fd, bool hidden) noexcept {
    set_part(output_fd, CURSOR_HIDDEN, hidden);
}

bool recorded_cursor_hidden() noexcept {
    return (state.changed.load() & CURSOR_HIDDEN) != 0;
}

void record_raw_mode(int input_fd, const termios& saved, const termios& raw) noexcept {
    record_raw_mode_off();  // unpublished while the copies are being made
    state.input_fd.store(input_fd);
    state.saved = saved;
    state.raw = raw;
    state.changed.fetch_or(RAW_MODE);
}

void record_raw_mode_off() noexcept {
    state.changed.fetch_and(~static_cast<unsigned>(RAW_MODE));
    state.given_back.fetch_and(~static_cast<unsigned>(RAW_MODE));
}

bool recorded_raw_mode(int& input_fd, termios& saved) noexcept {
    if ((state.changed.load() & RAW_MODE) == 0) {
        return false;
    }
    input_fd = state.input_fd.load();
    saved = state.saved;
    return true;
}

void notify_on_resume(int fd) noexcept {
    state.resume_fd.store(fd);
}

}  // namespace kelvorn::posix
