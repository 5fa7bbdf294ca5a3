#include "tui/frame.hpp"

#include <algorithm>

#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

// Line and paragraph separators break lines in some terminals: treat them like controls.
constexpr bool must_replace(char32_t c) {
    return is_control(c) || c == 0x2028 || c == 0x2029;
}

}  // namespace

void Cell::set_symbol(std::string_view utf8) {
    std::fill(std::begin(bytes_), std::end(bytes_), '\0');
    // The common case, one printable ASCII character, takes no decoding.
    if (utf8.size() == 1 && utf8[0] >= 0x20 && utf8[0] < 0x7F) {
        bytes_[0] = utf8[0];
        meta_ = 1;
        return;
    }
    if (utf8.empty()) {
        bytes_[0] = ' ';
        meta_ = 1;
        return;
    }
    DecodedCodePoint first = decode_utf8(utf8);
    const int first_width =
        first.valid && !must_replace(first.value) ? column_width(first.value) : 0;
    if (first_width == 0) {
        // Invalid, a control, or a mark with nothing to sit on: the replacement character.
        meta_ = static_cast<std::uint8_t>(encode_utf8(REPLACEMENT_CHARACTER, bytes_));
        return;
    }
    std::size_t length = encode_utf8(first.value, bytes_);
    // Zero-width marks that follow the character belong to it, as many as fit; anything else that
    // follows (another character, a control, broken UTF-8) is not part of this cell.
    for (std::size_t at = first.length; at < utf8.size();) {
        const DecodedCodePoint next = decode_utf8(utf8.substr(at));
        if (!next.valid || must_replace(next.value) || column_width(next.value) != 0) {
            break;
        }
        at += next.length;
        if (is_format_character(next.value)) {
            continue;
        }
        if (length + next.length > SYMBOL_CAPACITY) {
            break;
        }
        length += encode_utf8(next.value, bytes_ + length);
    }
    meta_ = static_cast<std::uint8_t>(length | (first_width == 2 ? WIDE_FLAG : 0));
}

Frame::Frame(std::uint16_t width, std::uint16_t height) {
    reset(width, height);
}

void Frame::put(int x, int y, std::string_view symbol, Colour fg, Colour bg) {
    if (Cell* target = cell(x, y)) {
        target->set_symbol(symbol);
        target->fg = fg;
        target->bg = bg;
    }
}

void Frame::reset(std::uint16_t width, std::uint16_t height) {
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<std::size_t>(width) * height, Cell{});
}

std::string Frame::to_text() const {
    std::string text;
    text.reserve(cells_.size() + height_);
    for (int y = 0; y < height_; ++y) {
        if (y > 0) {
            text += '\n';
        }
        for (const Cell& c : row(y)) {
            text += c.symbol();
        }
    }
    return text;
}

}  // namespace kelvorn::tui
