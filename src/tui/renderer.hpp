// The screen as a double buffer: frames of the size its caller sets drawn in, the bytes that show
// them out, only what changed since the last frame. Pure: writing the bytes, hiding the cursor and
// asking the terminal for its size belong to the driver. How two frames differ in bytes belongs to
// the encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tui/colour_mode.hpp"
#include "tui/frame.hpp"

namespace kelvorn::tui {

struct Size {
    std::uint16_t width = 0, height = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

class Renderer {
  public:
    // Frames are at most this large: on a larger terminal they cover its top left corner and the
    // rest stays blank. (Two frames this large take 100 MB; a terminal that claims 65535 x 65535
    // would need 200 GB.)
    static constexpr Size MAX_FRAME{2048, 1024};

    // The size of the next frames, clipped to MAX_FRAME. A new size draws the next frame in full,
    // and the memory held follows the size: a smaller screen gives back what a larger one took.
    void set_size(Size size);
    Size size() const { return size_; }

    // How RGB colours are sent (direct colour until set); the next frame is drawn in full.
    void set_colour_mode(ColourMode mode);

    // Draws the next frame in full: the screen was cleared, or shows something unknown (a resize,
    // a resume, a write that failed).
    void repaint() { repaint_ = true; }

    // Hands `fill` a blank frame of the current size, then returns the bytes that make a terminal
    // showing the last frame show this one: none for an unchanged frame, everything for the first
    // frame and after repaint(). The bytes stay valid until the next call. The two frames are
    // reused: no allocation per frame once the size is steady.
    template <class Fill>
    std::string_view render(Fill&& fill) {
        std::forward<Fill>(fill)(begin_frame());
        return finish_frame();
    }

    // The bytes its frames and its last encoding hold.
    std::size_t memory() const { return previous_.memory() + next_.memory() + bytes_.capacity(); }

  private:
    Frame& begin_frame();
    std::string_view finish_frame();

    Size size_;
    Frame previous_;
    Frame next_;
    bool repaint_ = true;
    std::string bytes_;  // the encoded frame; capacity reused
    ColourMode colour_mode_ = ColourMode::Direct;
};

}  // namespace kelvorn::tui
