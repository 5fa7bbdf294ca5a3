// Just enough Unicode for a character-cell screen: decoding UTF-8 leniently and telling how many
// columns a code point takes. No grapheme clusters, no normalisation, no terminal I/O.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvorn::tui {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

struct DecodedCodePoint {
    char32_t value = REPLACEMENT_CHARACTER;
    std::size_t length = 0;  // bytes consumed: 1-4; 0 only for empty input
    bool valid = false;      // false for a malformed sequence (value is then U+FFFD, length >= 1)
};

// Decodes the code point at the start of `text`. Malformed input (stray continuation bytes,
// truncated sequences, overlong forms, surrogates, values above U+10FFFF) yields U+FFFD and
// consumes the maximal invalid prefix (at least one byte), so a scan always makes progress.
DecodedCodePoint decode_utf8(std::string_view text);

// Appends the UTF-8 form of `code_point` (U+FFFD for surrogates and values above U+10FFFF).
// Returns the number of bytes written to `out`, which must hold 4 bytes.
std::size_t encode_utf8(char32_t code_point, char* out);

// True for C0 controls, DEL and C1 controls: they must never reach the terminal as text.
constexpr bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Columns a printable code point takes on the terminal: 0 for combining marks and other
// zero-width characters, 2 for East Asian wide and fullwidth characters (CJK, Hangul, emoji
// shown as pictures), 1 for everything else. Controls are reported as 1 (they are replaced).
int column_width(char32_t c);

// Zero-width characters that carry no mark of their own and only steer other text: zero-width
// spaces and joiners, bidirectional controls, variation selectors, tags, the byte order mark.
// A cell drops them (they could change how the terminal lays out or orders what follows).
bool is_format_character(char32_t c);

// One character as laid out in a cell: a code point and the zero-width marks that follow it.
struct CharacterSpan {
    std::size_t length = 0;  // bytes, at least 1 unless the text is empty
    int width = 0;           // columns it takes once stored in a cell: 1 or 2 (0 for empty text)
};

// The character at the start of `text`. Controls, invalid UTF-8 and a mark with nothing before it
// are one narrow character each (a cell shows them as U+FFFD).
CharacterSpan next_character(std::string_view text);

}  // namespace kelvorn::tui
