#include "tui/frame.hpp"

#include <algorithm>
#include <cstring>

#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

// Line and paragraph separators break lines in some terminals: treat them like controls.
constexpr bool must_replace(char32_t c) {
    return is_control(c) || c == 0x2028 || c == 0x2029;
}

}  // namespace

void Cell::set_other_symbol(std::string_view utf8) {
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    // The common cases take no general decoding: one printable ASCII character, or one character
    // of two or three bytes (line drawing, shades, Greek letters, CJK).
    char32_t c = 0x7F;  // anything that is not a printable single-byte character
    if (size == 1) {
        c = in[0];
    } else if (size == 2 && in[0] >= 0xC2u && in[0] <= 0xDFu && (in[1] & 0xC0u) == 0x80u) {
        c = ((in[0] & 0x1Fu) << 6) | (in[1] & 0x3Fu);
    } else if (size == 3 && (in[0] & 0xF0u) == 0xE0u && (in[1] & 0xC0u) == 0x80u &&
               (in[2] & 0xC0u) == 0x80u) {
        c = ((in[0] & 0x0Fu) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3Fu);
        if (c < 0x800 || (c >= 0xD800 && c < 0xE000)) {
            c = 0x7F;  // overlong or a surrogate
        }
    }
    if (size == 1 ? (c >= 0x20 && c < 0x7F) : (c >= 0xA0 && !must_replace(c))) {
        const int width = c < 0x300 ? 1 : column_width(c);
        if (width != 0) {
            char stored[SYMBOL_CAPACITY] = {};
            stored[0] = static_cast<char>(in[0]);
            if (size > 1) {
                stored[1] = static_cast<char>(in[1]);
            }
            if (size > 2) {
                stored[2] = static_cast<char>(in[2]);
            }
            std::memcpy(bytes_, stored, SYMBOL_CAPACITY);
            meta_ = static_cast<std::uint8_t>(size | (width == 2 ? WIDE_FLAG : 0));
            return;
        }
    }
    std::memset(bytes_, 0, SYMBOL_CAPACITY);
    if (size == 0) {
        bytes_[0] = ' ';
        meta_ = 1;
        return;
    }
    const DecodedCodePoint first = decode_utf8(utf8);
    const int first_width =
        first.valid && !must_replace(first.value) ? column_width(first.value) : 0;
    if (first_width == 0) {
        // Invalid, a control, or a mark with nothing to sit on: the replacement character.
        meta_ = static_cast<std::uint8_t>(encode_utf8(REPLACEMENT_CHARACTER, bytes_));
        return;
    }
    std::memcpy(bytes_, utf8.data(), first.length);
    std::size_t length = first.length;
    // Zero-width marks that follow the character belong to it, as many as fit; anything else that
    // follows (another character, a control, broken UTF-8) is not part of this cell.
    for (std::size_t at = first.length; at < utf8.size();) {
        const DecodedCodePoint next = decode_utf8(utf8.substr(at));
        if (!next.valid || must_replace(next.value) || column_width(next.value) != 0) {
            break;
        }
        if (!is_format_character(next.value)) {
            if (length + next.length > SYMBOL_CAPACITY) {
                break;
            }
            std::memcpy(bytes_ + length, utf8.data() + at, next.length);
            length += next.length;
        }
        at += next.length;
    }
    meta_ = static_cast<std::uint8_t>(length | (first_width == 2 ? WIDE_FLAG : 0));
}

Frame::Frame(std::uint16_t width, std::uint16_t height) {
    reset(width, height);
}

void Frame::reset(std::uint16_t width, std::uint16_t height) {
    width_ = width;
    height_ = height;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    cells_.resize(count);
    if (count == 0) {
        return;
    }
    // Blank cells four at a time from a ready-made block: a few wide stores per block instead of
    // one small store per field, since every frame starts with this.
    constexpr std::size_t BLOCK = 4;
    Cell block[BLOCK];
    std::size_t at = 0;
    for (; at + BLOCK <= count; at += BLOCK) {
        std::memcpy(static_cast<void*>(cells_.data() + at), block, sizeof block);
    }
    for (; at < count; ++at) {
        cells_[at] = Cell{};
    }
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
