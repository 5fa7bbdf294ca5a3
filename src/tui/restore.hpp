// Giving the terminal back: the record of what this program changed on it (alternate screen, hidden
// cursor, raw mode) and the one idempotent restore that undoes exactly that on every way out. The
// operations that make the changes live in terminal.hpp; this module only remembers and undoes.
#pragma once

#include <termios.h>

namespace kelvorn::tui {

// Undoes whatever is recorded as changed, in this order: attributes reset (ESC[m, when the screen
// was touched), cursor shown (ESC[?25h, when hidden), alternate screen left (ESC[?1049l, when
// entered), the saved termios put back (when raw mode is on). Each step runs at most once, so a
// second call does nothing. Async-signal-safe: only write(2) and tcsetattr on static data.
void restore_terminal() noexcept;

// Makes restore_terminal run on every way out that does not pass through the owner's shutdown:
// std::terminate (restore, print the exception's what() if any, abort), the signals TERM, HUP,
// QUIT, SEGV, ABRT, BUS, FPE and ILL (restore, then the signal's default action; a signal this
// process ignores stays ignored), and exit() (through atexit). Installing twice is harmless.
void install_restore_handlers();

// The record kept by the terminal shell. Each change is recorded before it is made, so a signal in
// between undoes a change that may or may not have happened yet, which is harmless.
void record_alternate_screen(int output_fd, bool entered) noexcept;
void record_cursor_hidden(int output_fd, bool hidden) noexcept;
// `saved` is the state to put back; it is copied. nullptr records raw mode as off.
void record_raw_mode(int input_fd, const termios* saved) noexcept;
// True while raw mode is recorded as on; then `input_fd` and `saved` are filled in.
bool recorded_raw_mode(int& input_fd, termios& saved) noexcept;

}  // namespace kelvorn::tui
