#include "tui/frame.hpp"

#include <cstring>

#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

constexpr bool shown(CharacterKind kind) {
    return kind == CharacterKind::Narrow || kind == CharacterKind::Wide;
}

// Copies the marks at the start of `rest` behind the `length` bytes already in `bytes`, as many
// as fit, and skips invisible characters; stops at anything else. Returns the new length.
std::size_t append_marks(std::string_view rest, char* bytes, std::size_t length) {
    while (!rest.empty()) {
        const DecodedCodePoint next = decode_utf8(rest);
        const CharacterKind kind = character_kind(next);
        if (kind == CharacterKind::Mark) {
            if (length + next.length > Cell::SYMBOL_CAPACITY) {
                break;
            }
            std::memcpy(bytes + length, rest.data(), next.length);
            length += next.length;
        } else if (kind != CharacterKind::Invisible) {
            break;
        }
        rest.remove_prefix(next.length);
    }
    return length;
}

}  // namespace

void Cell::set_other_symbol(std::string_view utf8) {
    char stored[SYMBOL_CAPACITY] = {};
    const DecodedCodePoint first = decode_utf8(utf8);
    const CharacterKind kind = character_kind(first);
    std::size_t length = 0;
    if (utf8.empty()) {
        stored[0] = ' ';
        length = 1;
    } else if (!shown(kind)) {
        // Broken, unfit, or a mark or invisible character with nothing to sit on.
        length = encode_utf8(REPLACEMENT_CHARACTER, stored);
    } else {
        std::memcpy(stored, utf8.data(), first.length);
        length = append_marks(utf8.substr(first.length), stored, first.length);
    }
    std::memcpy(bytes_, stored, SYMBOL_CAPACITY);
    meta_ = static_cast<std::uint8_t>(length | (kind == CharacterKind::Wide ? WIDE_FLAG : 0));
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
