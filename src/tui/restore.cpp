#include "tui/restore.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

namespace kelvorn::tui {

namespace {

// The terminal's restore state: the one piece of global mutable state in this layer. A signal
// handler reads it, so it holds only lock-free atomics and plain data written before the flag
// that publishes it.
struct RestoreState {
    std::atomic<bool> alternate_screen{false};
    std::atomic<bool> cursor_hidden{false};
    std::atomic<bool> raw_mode{false};
    std::atomic<int> output_fd{STDOUT_FILENO};
    std::atomic<int> input_fd{STDIN_FILENO};
    termios saved{};  // valid while raw_mode is set
    std::atomic<bool> handlers_installed{false};
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

constinit RestoreState state;

// Room for the fatal-signal handler when the fault is a stack overflow.
alignas(16) std::array<char, 64 * 1024> signal_stack;

constexpr std::array FATAL_SIGNALS = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                      SIGABRT, SIGBUS, SIGFPE,  SIGILL};

// write(2) until done; async-signal-safe. Waits a little for a full non-blocking output, gives up
// on any other failure: there is nobody left to tell.
void write_quietly(int fd, const char* data, std::size_t size) noexcept {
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
            return;
        }
    }
}

void append(char* buffer, std::size_t& length, const char* text) noexcept {
    const std::size_t n = std::strlen(text);
    std::memcpy(buffer + length, text, n);
    length += n;
}

void reset_to_default(int signal_number) noexcept {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

void on_fatal_signal(int signal_number) {
    const int saved_errno = errno;
    restore_terminal();
    // The signal is blocked while this handler runs: re-raised with the default disposition, it is
    // delivered as soon as the handler returns and takes its default action (end, core dump).
    reset_to_default(signal_number);
    ::raise(signal_number);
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

}  // namespace

void restore_terminal() noexcept {
    const int saved_errno = errno;
    const bool cursor = state.cursor_hidden.exchange(false);
    const bool alternate = state.alternate_screen.exchange(false);
    if (cursor || alternate) {
        char bytes[32];
        std::size_t length = 0;
        append(bytes, length, "\x1b[m");
        if (cursor) {
            append(bytes, length, "\x1b[?25h");
        }
        if (alternate) {
            append(bytes, length, "\x1b[?1049l");
        }
        write_quietly(state.output_fd.load(), bytes, length);
    }
    if (state.raw_mode.exchange(false)) {
        while (::tcsetattr(state.input_fd.load(), TCSADRAIN, &state.saved) == -1 &&
               errno == EINTR) {
        }
    }
    errno = saved_errno;
}

void install_restore_handlers() {
    if (state.handlers_installed.exchange(true)) {
        return;
    }
    use_signal_stack();
    for (const int signal_number : FATAL_SIGNALS) {
        struct sigaction previous {};
        if (::sigaction(signal_number, nullptr, &previous) == -1) {
            throw std::system_error(errno, std::system_category(), "sigaction");
        }
        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) {
            continue;  // e.g. HUP under nohup: the parent wants it ignored
        }
        struct sigaction action {};
        action.sa_handler = on_fatal_signal;
        sigfillset(&action.sa_mask);  // no other signal interrupts the restore
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        if (::sigaction(signal_number, &action, nullptr) == -1) {
            throw std::system_error(errno, std::system_category(), "sigaction");
        }
    }
    std::set_terminate(on_terminate);
    if (std::atexit(restore_at_exit) != 0) {
        throw std::system_error(ENOMEM, std::system_category(), "atexit");
    }
}

void record_alternate_screen(int output_fd, bool entered) noexcept {
    state.output_fd.store(output_fd);
    state.alternate_screen.store(entered);
}

void record_cursor_hidden(int output_fd, bool hidden) noexcept {
    state.output_fd.store(output_fd);
    state.cursor_hidden.store(hidden);
}

void record_raw_mode(int input_fd, const termios* saved) noexcept {
    if (saved == nullptr) {
        state.raw_mode.store(false);
        return;
    }
    state.raw_mode.store(false);  // unpublished while the copy is being made
    state.input_fd.store(input_fd);
    state.saved = *saved;
    state.raw_mode.store(true);
}

bool recorded_raw_mode(int& input_fd, termios& saved) noexcept {
    if (!state.raw_mode.load()) {
        return false;
    }
    input_fd = state.input_fd.load();
    saved = state.saved;
    return true;
}

}  // namespace kelvorn::tui
