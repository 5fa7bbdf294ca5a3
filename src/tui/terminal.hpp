// The terminal shell: taking over the terminal (alternate screen, raw mode), drawing frames through
// the diff encoder, and waiting for key and resize events. What a frame holds, how it is encoded
// and how key bytes decode live in frame, encoder and keys; giving the terminal back lives in
// restore. Every failure throws std::system_error carrying errno's code in std::system_category().
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tui/frame.hpp"
#include "tui/keys.hpp"

namespace kelvorn::tui {

inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;

// Writes ESC[?1049h (ESC[?1049l) straight to the file descriptor: nothing stays buffered.
void enter_alternate_screen(int output_fd = STANDARD_OUTPUT);
void leave_alternate_screen(int output_fd = STANDARD_OUTPUT);

// Saves the terminal's mode for restore_terminal, then switches to raw mode (cfmakeraw): keys
// arrive byte by byte, unechoed, and Ctrl+C or Ctrl+Z are keys, not signals. Throws ENOTTY when
// the input is not a terminal. Nothing happens when raw mode is already on.
void enable_raw_mode(int input_fd = STANDARD_INPUT);
// Puts the saved mode back. Nothing happens when raw mode is off.
void disable_raw_mode();

// Writes all of `bytes`, retrying after EINTR and partial writes, waiting while a non-blocking
// descriptor is full.
void write_all(int fd, std::string_view bytes);

struct Size {
    std::uint16_t width = 0, height = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// A full-screen terminal over standard input and output (or the given descriptors: tests use a
// pseudo-terminal). Only one Terminal exists at a time: it owns the SIGWINCH handler, which turns a
// resize into an event through a self-pipe.
class Terminal {
  public:
    // A lone ESC is Esc once this long has passed without another byte: a key sequence
    // (ESC [ A) arrives far quicker, a person typing ESC then '[' far slower.
    static constexpr std::chrono::milliseconds ESC_GRACE{25};

    Terminal();
    Terminal(int input_fd, int output_fd);
    // Shows the cursor again if drawing hid it; if that fails, prints
    // "Failed to show the cursor: {error}" to stderr. Puts the previous SIGWINCH handling back.
    ~Terminal();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The terminal's current size (TIOCGWINSZ).
    Size size() const;

    // Blanks the screen; the next frame is drawn in full.
    void clear();

    // Hands `fill` a blank Frame of the terminal's current size (read anew for every frame), then
    // writes the difference to the last frame drawn in one write, with the cursor hidden. The first
    // frame, the first after clear() and the first after a size change or resize event are drawn
    // in full. The two frames are reused: no allocation per frame once the size is steady.
    template <class Fill>
    void draw(Fill&& fill) {
        std::forward<Fill>(fill)(begin_frame());
        finish_frame();
    }

    // Waits at most `timeout` for an event. True when read_event has one ready: decoded key bytes,
    // a resize, or a lone ESC that ESC_GRACE has confirmed. A lone ESC whose grace outlasts the
    // timeout is confirmed by a later wait. Throws on a failed poll or read, and when standard
    // input is closed (EIO, "standard input closed").
    bool wait_for_event(std::chrono::milliseconds timeout);

    // The next event; waits for one if none is ready.
    Event read_event();

  private:
    using Clock = std::chrono::steady_clock;

    Frame& begin_frame();
    void finish_frame();
    // Polls until an event is ready (true) or the deadline passes (false); no deadline: forever.
    bool wait_until(std::optional<Clock::time_point> deadline);
    void read_input();
    void drain_resize_pipe();

    int input_fd_;
    int output_fd_;
    int resize_pipe_[2] = {-1, -1};

    Frame previous_;
    Frame next_;
    bool repaint_ = true;  // the next frame is drawn in full
    bool cursor_hidden_ = false;
    std::string bytes_;  // the encoded frame; capacity reused

    KeyDecoder decoder_;
    Clock::time_point pending_since_{};  // when the decoder's incomplete bytes arrived
    std::optional<Event> ready_;
    bool resize_ready_ = false;
};

}  // namespace kelvorn::tui
