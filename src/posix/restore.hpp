// Giving the terminal back, and taking it again after a stop: the record of what this program
// changed on the terminal (raw mode, alternate screen, bracketed paste, hidden cursor), the one
// idempotent restore that undoes exactly that on every way out, and the signal handlers that run
// it. The operations that make the changes live in terminal.hpp; this module remembers, undoes
// and, when a stopped game is continued, redoes.
#pragma once

#include <termios.h>

namespace kelvorn::posix {

// Undoes whatever is recorded as changed: first the exit sequence, in one write, then the saved
// termios put back (when raw mode is on). The exit sequence closes a synchronized update a frame
// may have left open (ESC[?2026l) and resets attributes (ESC[m) whenever anything of the screen
// is recorded, then resets each play mode recorded as set, in the reverse of their order in
// tui::PLAY_MODES: the cursor shown, bracketed paste off, the alternate screen left, after a clear
// (ESC[H ESC[2J: a terminal that ignores the alternate screen keeps a clear window, not the last
// frame). Each step runs at most once, so a second call does nothing. Failures are ignored: there
// may be nobody left to tell. Async-signal-safe: only write(2) and tcsetattr on static data.
void restore_terminal() noexcept;

// The normal way out: the same steps as restore_terminal, but a failure of either throws
// std::system_error ("giving the screen back", "switching raw mode off") after both were tried.
void give_back_terminal();

// Makes restore_terminal run on every way out that does not pass through give_back_terminal:
//  - std::terminate: restore, print the exception's what() if any, abort;
//  - every signal whose default action ends the process (HUP, INT, QUIT, ILL, TRAP, ABRT, BUS,
//    FPE, USR1, SEGV, USR2, PIPE, ALRM, TERM, XCPU, XFSZ, VTALRM, PROF, SYS, and where the
//    platform has them STKFLT, POLL, PWR, EMT, LOST and the real-time signals): restore, then the
//    signal's default action, so the exit status names the signal;
//  - exit() (through atexit).
// It also handles stopping: SIGTSTP gives the terminal back (termios included) and stops the
// process with the default action; SIGCONT (after TSTP or an uncatchable STOP) takes back what
// was recorded (raw mode, then the play modes in their order in one write, each when recorded)
// and notifies the resume descriptor, so the owner repaints. A game continued in the background
// stops again (SIGSTOP) until it is in the foreground. A signal this process ignores stays
// ignored, and one the system keeps for itself (sigaction fails with EINVAL) is left alone.
// Installing twice is harmless.
void install_restore_handlers();

// The record kept by the terminal shell. Each change is recorded before it is made, so a signal in
// between undoes a change that may or may not have happened yet, which is harmless.
void record_alternate_screen(int output_fd, bool entered) noexcept;
void record_bracketed_paste(int output_fd, bool on) noexcept;
void record_cursor_hidden(int output_fd, bool hidden) noexcept;
bool recorded_cursor_hidden() noexcept;
// `saved` is the mode to put back, `raw` the mode to take again after a stop; both are copied.
void record_raw_mode(int input_fd, const termios& saved, const termios& raw) noexcept;
void record_raw_mode_off() noexcept;
// True while raw mode is recorded as on; then `input_fd` and `saved` are filled in.
bool recorded_raw_mode(int& input_fd, termios& saved) noexcept;

// After a SIGCONT has taken the terminal back, one byte is written to `fd` (non-blocking, so a
// full pipe just means a notice is already waiting); -1 writes nothing.
void notify_on_resume(int fd) noexcept;

}  // namespace kelvorn::posix
