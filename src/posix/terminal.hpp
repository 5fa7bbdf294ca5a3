// The terminal as POSIX shows it: the environment's names for it, checking that both streams are a
// terminal with a size, taking it over (raw mode, alternate screen, bracketed paste), writing
// bytes, and waiting for input bytes, resizes and resumes until a deadline. What the bytes mean,
// what a frame holds and how frames become bytes belong to the pure tui layer; giving the terminal
// back to restore. Every failure throws std::system_error carrying errno's code in
// std::system_category().
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tui/clock.hpp"
#include "tui/colour_mode.hpp"
#include "tui/renderer.hpp"

namespace kelvorn::posix {

inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;

// Now, on the monotonic clock every wait uses.
tui::Time now();

// This process's settings that name its terminal (TERM, TERM_PROGRAM, STY, COLORTERM), from
// std::getenv: the driver reads them once, at start, and hands them to the pure layer.
tui::ColourEnvironment colour_environment();

// Throws ENOTTY ("standard input is not a terminal", likewise for output) unless both descriptors
// are terminals, and the size error unless the output's size can be read. Writes nothing: run it
// before anything is written, so output sent elsewhere gets no escape sequence.
void check_terminal(int input_fd = STANDARD_INPUT, int output_fd = STANDARD_OUTPUT);

// The size of the terminal on `fd` (TIOCGWINSZ).
tui::Size terminal_size(int fd);

// Enters the alternate screen and switches bracketed paste on (tui::PLAY_MODES), in one write
// straight to the file descriptor: nothing stays buffered. Both are recorded first, so every way
// out gives them back (restore.hpp).
void enter_full_screen(int output_fd = STANDARD_OUTPUT);

// Saves the terminal's mode for restore_terminal, then switches to raw mode (cfmakeraw): keys
// arrive byte by byte, unechoed, and Ctrl+C or Ctrl+Z are keys, not signals. Throws ENOTTY when
// the input is not a terminal. Nothing happens when raw mode is already on. Called from a
// background job, it stops the job (SIGTTOU) until the job is in the foreground.
// Putting the saved mode back is part of giving the terminal back (restore.hpp).
void enable_raw_mode(int input_fd = STANDARD_INPUT);

// Writes all of `bytes`, retrying after EINTR and partial writes, waiting while a non-blocking
// descriptor is full.
void write_all(int fd, std::string_view bytes);

// What one wait brought.
struct Input {
    std::string_view
        bytes;             // every input byte that was waiting, in order; valid until the next wait
    bool repaint = false;  // the terminal was resized, or taken back after a stop
};

// A full-screen terminal over standard input and output (or the given descriptors: tests use a
// pseudo-terminal). Only one Terminal exists at a time: it owns the SIGWINCH handler and the
// resume notice of the restore (a SIGCONT that took the terminal back), which both reach wait()
// through a self-pipe: either way the screen must be repainted in full.
class Terminal {
  public:
    Terminal();
    Terminal(int input_fd, int output_fd);
    // Shows the cursor again if a frame hid it and nothing has given it back yet; if that fails,
    // prints "Failed to show the cursor: {error}" to stderr. Puts the previous SIGWINCH handling
    // back.
    ~Terminal();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The terminal's current size.
    tui::Size size() const { return terminal_size(output_fd_); }

    // Blanks the screen.
    void clear();

    // Writes a frame's bytes in one write; the first frame also hides the cursor (recorded, so
    // every way out shows it again): the last of tui::PLAY_MODES, set once there is a screen.
    void write_frame(std::string_view bytes);

    // Waits until input bytes arrive, the terminal is resized or resumed, or `deadline` passes
    // (nullopt: no deadline), then reads every input byte already waiting. Always looks at the
    // input at least once, even past the deadline. Throws on a failed poll or read, and when
    // standard input is closed (EIO, "standard input closed").
    Input wait(std::optional<tui::Time> deadline);

  private:
    // One poll of the input and the signal pipe; false when it timed out.
    bool poll_once(int timeout_ms, Input& input);
    // Appends what the input holds now to bytes_, without waiting.
    void read_input();
    void drain_signal_pipe();

    int input_fd_;
    int output_fd_;
    int signal_pipe_[2] = {-1, -1};  // resizes and resumes, written by signal handlers
    bool cursor_hidden_ = false;
    std::string bytes_;  // the bytes of the last wait; capacity reused
};

}  // namespace kelvorn::posix
