// The terminal shell: taking over the terminal (raw mode, alternate screen, bracketed paste),
// drawing frames through the diff encoder, and waiting for key, resize and resume events. What a
// frame holds, how it is encoded and how key bytes decode live in frame, encoder and keys; giving
// the terminal back (and taking it again after a stop) lives in restore. Every failure throws
// std::system_error carrying errno's code in std::system_category().
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tui/colour_mode.hpp"
#include "tui/frame.hpp"
#include "tui/keys.hpp"

namespace kelvorn::tui {

inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;

// Enters the alternate screen and switches bracketed paste on, in one write straight to the file
// descriptor (ESC[?1049h ESC[?2004h): nothing stays buffered. Both are recorded first, so every
// way out gives them back (restore.hpp).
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

struct Size {
    std::uint16_t width = 0, height = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// A full-screen terminal over standard input and output (or the given descriptors: tests use a
// pseudo-terminal). Only one Terminal exists at a time: it owns the SIGWINCH handler and the
// resume notice of the restore (a SIGCONT that took the terminal back), which both become a
// Resize event through a self-pipe: either way the screen must be repainted in full.
class Terminal {
  public:
    // A lone ESC is Esc once this long has passed without another byte: a key sequence
    // (ESC [ A) arrives far quicker, a person typing ESC then '[' far slower.
    static constexpr std::chrono::milliseconds ESC_GRACE{25};

    // Frames are at most this large: on a larger terminal they cover its top left corner and the
    // rest stays blank. (Two frames this large take 100 MB; a terminal that claims 65535 x 65535
    // would need 200 GB.)
    static constexpr Size MAX_FRAME{2048, 1024};

    Terminal();
    Terminal(int input_fd, int output_fd);
    // Shows the cursor again if drawing hid it and nothing has given it back yet; if that fails,
    // prints "Failed to show the cursor: {error}" to stderr. Puts the previous SIGWINCH handling
    // back.
    ~Terminal();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The terminal's current size (TIOCGWINSZ).
    Size size() const;

    // Blanks the screen; the next frame is drawn in full.
    void clear();

    // How RGB colours are sent from the next frame on (direct colour until set); that frame is
    // drawn in full.
    void set_colour_mode(ColourMode mode) {
        colour_mode_ = mode;
        repaint_ = true;
    }

    // Hands `fill` a blank Frame of the terminal's current size (read anew for every frame, at
    // most MAX_FRAME), then writes the difference to the last frame drawn in one write, with the
    // cursor hidden. The first frame, the first after clear() and the first after a size change or
    // a Resize event are drawn in full. The two frames are reused: no allocation per frame once the
    // size is steady.
    template <class Fill>
    void draw(Fill&& fill) {
        std::forward<Fill>(fill)(begin_frame());
        finish_frame();
    }

    // Waits at most `timeout` for an event. True when read_event has one ready: decoded input
    // bytes, a resize or resume, or a lone ESC that ESC_GRACE has confirmed. A lone ESC whose grace
    // outlasts the timeout is confirmed by a later wait. Throws on a failed poll or read, and when
    // standard input is closed (EIO, "standard input closed").
    bool wait_for_event(std::chrono::milliseconds timeout);

    // The next event; waits for one if none is ready.
    Event read_event();

  private:
    using Clock = std::chrono::steady_clock;

    Frame& begin_frame();
    void finish_frame();
    // Polls until an event is ready (true) or the deadline passes (false); no deadline: forever.
    bool wait_until(std::optional<Clock::time_point> deadline);
    // Moves the next event into place if one is ready by `now`; true when there is one.
    bool take_ready_event(Clock::time_point now);
    // How long the next poll may sleep: until the deadline, or until a pending ESC's grace ends.
    int poll_timeout(std::optional<Clock::time_point> deadline, Clock::time_point now) const;
    // One poll of the input and the signal pipe, reading what arrived; false when it timed out.
    bool poll_once(int timeout_ms);
    void read_input();
    void drain_signal_pipe();

    int input_fd_;
    int output_fd_;
    int signal_pipe_[2] = {-1, -1};  // resizes and resumes, written by signal handlers

    Frame previous_;
    Frame next_;
    bool repaint_ = true;  // the next frame is drawn in full
    bool cursor_hidden_ = false;
    std::string bytes_;  // the encoded frame; capacity reused
    ColourMode colour_mode_ = ColourMode::Direct;

    KeyDecoder decoder_;
    Clock::time_point pending_since_{};  // when the decoder's incomplete bytes arrived
    std::optional<Event> ready_;
    bool repaint_ready_ = false;  // a Resize event is ready
};

}  // namespace kelvorn::tui
