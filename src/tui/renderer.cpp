#include "tui/renderer.hpp"

#include <algorithm>

#include "tui/encoder.hpp"

namespace kelvorn::tui {

void Renderer::set_size(Size size) {
    const Size clipped{std::min(size.width, MAX_FRAME.width),
                       std::min(size.height, MAX_FRAME.height)};
    if (clipped == size_) {
        return;
    }
    size_ = clipped;
    repaint_ = true;
    // A full repaint needs no previous frame; fresh frames hold only what this size takes.
    previous_ = Frame();
    next_ = Frame();
    bytes_ = std::string();
}

void Renderer::set_colour_mode(ColourMode mode) {
    colour_mode_ = mode;
    repaint_ = true;
}

Frame& Renderer::begin_frame() {
    next_.reset(size_.width, size_.height);
    return next_;
}

std::string_view Renderer::finish_frame() {
    encode_diff(repaint_ ? nullptr : &previous_, next_, bytes_, colour_mode_);
    std::swap(previous_, next_);
    repaint_ = false;
    return bytes_;
}

}  // namespace kelvorn::tui
