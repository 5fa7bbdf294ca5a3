/*
 * Writes code points as UTF-8 and measures the non-ASCII or mark-carrying characters that
 * next_character hands on. The measuring decodes one code point, lets its kind decide the columns,
 * and for a narrow or wide one adds the bytes of what attaches to it.
 */
#include "tui/unicode.hpp"

namespace kelvorn::tui {

// Writes no terminating NUL, so the returned length is the only sign of where the bytes end.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
std::size_t encode_utf8(char32_t code_point, char* out) {
    if ((code_point >= 0xD800 && code_point < 0xE000) || code_point > 0x10FFFF) {
        code_point = REPLACEMENT_CHARACTER;
    }
    const auto put = [&](std::size_t i, char32_t bits) { out[i] = static_cast<char>(bits); };
    if (code_point < 0x80) {
        put(0, code_point);
        return 1;
    }
    if (code_point < 0x800) {
        put(0, 0xC0u | (code_point >> 6));
        put(1, 0x80u | (code_point & 0x3Fu));
        return 2;
    }
    if (code_point < 0x10000) {
        put(0, 0xE0u | (code_point >> 12));
        put(1, 0x80u | ((code_point >> 6) & 0x3Fu));
        put(2, 0x80u | (code_point & 0x3Fu));
        return 3;
    }
    put(0, 0xF0u | (code_point >> 18));
    put(1, 0x80u | ((code_point >> 12) & 0x3Fu));
    put(2, 0x80u | ((code_point >> 6) & 0x3Fu));
    put(3, 0x80u | (code_point & 0x3Fu));
    return 4;
}

namespace {

// Bytes at the start of `text` that belong to the character before it: marks and invisible
// characters.
std::size_t attached_length(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size()) {
        const DecodedCodePoint next = decode_utf8(text.substr(length));
        // Malformed bytes count as unfit, so they end the run and are left to become a character
        // of their own.
        const CharacterKind kind = character_kind(next);
        if (kind != CharacterKind::Mark && kind != CharacterKind::Invisible) {
            break;
        }
        length += next.length;
    }
    return length;
}

}  // namespace

CharacterSpan next_other_character(std::string_view text) {
    if (text.empty()) {
        return CharacterSpan{0, 0};
    }
    const DecodedCodePoint first = decode_utf8(text);
    switch (character_kind(first)) {
        case CharacterKind::Narrow:
            // An "e" followed by U+0301 (CC 81) gives length 3 and width 1: the mark adds bytes
            // but no column.
            return CharacterSpan{first.length + attached_length(text.substr(first.length)), 1};
        case CharacterKind::Wide:
            return CharacterSpan{first.length + attached_length(text.substr(first.length)), 2};
        case CharacterKind::Invisible:
            return CharacterSpan{first.length, 0};
        case CharacterKind::Mark:
        case CharacterKind::Unfit:
            break;
    }
    // Takes one column for the U+FFFD shown instead. Marks that follow are not gathered, so each
    // becomes a replacement of its own.
    return CharacterSpan{first.length, 1};
}

}  // namespace kelvorn::tui
