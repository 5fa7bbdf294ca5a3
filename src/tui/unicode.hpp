// Just enough Unicode for a character-cell screen: the layer's one UTF-8 decoder, what each code
// point is to a cell (its columns, or that it never enters one) from one generated table, and which
// code points terminals with older tables cannot measure. No grapheme clusters, no normalisation,
// no terminal I/O.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "tui/unicode_table.hpp"

namespace kelvorn::tui {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
// U+FFFD in UTF-8: what a cell or the terminal gets in place of what cannot be shown.
inline constexpr std::string_view REPLACEMENT_UTF8 = "\xEF\xBF\xBD";

struct DecodedCodePoint {
    char32_t value = REPLACEMENT_CHARACTER;
    std::size_t length = 0;  // bytes consumed: 1-4; 0 only for empty input
    bool valid = false;      // false for a malformed sequence (value is then U+FFFD, length >= 1)
};

namespace utf8_detail {

// What a lead byte promises: the sequence's length (0: not a lead byte), its payload bits, and
// the range its second byte must lie in, which rules out overlong forms, surrogates and values
// past U+10FFFF.
struct Lead {
    std::size_t length = 0;
    char32_t bits = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
};

constexpr Lead lead_of(unsigned char byte) {
    using Byte = unsigned char;
    if (byte >= 0xC2 && byte <= 0xDF) {
        return Lead{2, byte & 0x1Fu};
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return Lead{3, byte & 0x0Fu, Byte(byte == 0xE0 ? 0xA0 : 0x80),
                    Byte(byte == 0xED ? 0x9F : 0xBF)};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return Lead{4, byte & 0x07u, Byte(byte == 0xF0 ? 0x90 : 0x80),
                    Byte(byte == 0xF4 ? 0x8F : 0xBF)};
    }
    return Lead{};
}

}  // namespace utf8_detail

// Decodes the code point at the start of `text`. Malformed input (stray continuation bytes,
// truncated sequences, overlong forms, surrogates, values above U+10FFFF) yields U+FFFD and
// consumes the maximal invalid prefix (at least one byte), so a scan always makes progress.
constexpr DecodedCodePoint decode_utf8(std::string_view text) {
    if (text.empty()) {
        return DecodedCodePoint{REPLACEMENT_CHARACTER, 0, false};
    }
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80) {
        return DecodedCodePoint{first, 1, true};
    }
    const utf8_detail::Lead lead = utf8_detail::lead_of(first);
    if (lead.length == 0) {
        return DecodedCodePoint{REPLACEMENT_CHARACTER, 1, false};
    }
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF;
    // the later ones need only be continuation bytes.
    const auto second = static_cast<unsigned char>(text.size() > 1 ? text[1] : '\0');
    if (second < lead.second_low || second > lead.second_high) {
        return DecodedCodePoint{REPLACEMENT_CHARACTER, 1, false};
    }
    char32_t value = (lead.bits << 6) | (second & 0x3Fu);
    for (std::size_t i = 2; i < lead.length; ++i) {
        const auto next = static_cast<unsigned char>(i < text.size() ? text[i] : '\0');
        if ((next & 0xC0u) != 0x80u) {
            return DecodedCodePoint{REPLACEMENT_CHARACTER, i, false};
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    return DecodedCodePoint{value, lead.length, true};
}

// Appends the UTF-8 form of `code_point` (U+FFFD for surrogates and values above U+10FFFF).
// Returns the number of bytes written to `out`, which must hold 4 bytes.
std::size_t encode_utf8(char32_t code_point, char* out);

// True for C0 controls, DEL and C1 controls: they must never reach the terminal as text.
constexpr bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// What a code point is to a cell, by current Unicode and counted as glibc's wcwidth counts in a
// UTF-8 locale (tools/unicode_widths.py makes the table and says how).
enum class CharacterKind : std::uint8_t {
    Narrow = 0,  // one column
    Wide = 1,    // two columns: East Asian wide and fullwidth, emoji shown as pictures
    Mark = 2,    // no column of its own: a combining mark, drawn on the character before it
    // No column and no mark: format characters (zero-width spaces and joiners, bidirectional
    // controls and isolates, the byte order mark, tags) and variation selectors. They only steer
    // how the terminal lays out or orders other text, so a cell drops them.
    Invisible = 3,
    // Never shown as itself: controls, surrogates, line and paragraph separators, noncharacters
    // and unassigned code points (whose width no one can know yet). A cell shows U+FFFD.
    Unfit = 4,
};

// The kind of code point `c`: two loads from the generated table (past U+10FFFF: unfit).
inline CharacterKind character_kind(char32_t c) {
    if (c >= 0x110000) {
        return CharacterKind::Unfit;
    }
    const std::size_t block = unicode_table::BLOCK_OF[c >> unicode_table::BLOCK_BITS];
    const std::size_t in_block = (c & ((1u << unicode_table::BLOCK_BITS) - 1)) >> 1;
    const unsigned pair = unicode_table::KINDS[block * unicode_table::BLOCK_BYTES + in_block];
    return static_cast<CharacterKind>((c & 1u) != 0 ? pair >> 4 : pair & 0x0Fu);
}

// The kind of a decoded code point; broken UTF-8 is unfit.
inline CharacterKind character_kind(const DecodedCodePoint& decoded) {
    return decoded.valid ? character_kind(decoded.value) : CharacterKind::Unfit;
}

// Columns a code point takes once it is in a cell: 2 when wide, 0 for marks and invisible
// characters, 1 for everything else (an unfit one is shown as U+FFFD, which takes one).
inline int column_width(char32_t c) {
    switch (character_kind(c)) {
        case CharacterKind::Wide:
            return 2;
        case CharacterKind::Mark:
        case CharacterKind::Invisible:
            return 0;
        case CharacterKind::Narrow:
        case CharacterKind::Unfit:
            break;
    }
    return 1;
}

// A run of code points, both ends included.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// The code points the table counts but older tables do not know: those assigned in Unicode 15.0,
// to which glibc 2.36 (Unicode 14.0), and with it the terminals and multiplexers of systems that
// ship it (Debian 12's tmux among them), give no width. Such a terminal may draw one in another
// number of columns than the cell counts, which shifts everything after it on the row. These are
// exactly the code points where the table and glibc 2.36's wcwidth differ, NUL aside.
inline constexpr CodePointRange UNKNOWN_TO_OLDER_TABLES[] = {
    {0x0CF3, 0x0CF3},   {0x0ECE, 0x0ECE},   {0x10EFD, 0x10EFF}, {0x1123F, 0x11241},
    {0x11B00, 0x11B09}, {0x11F00, 0x11F10}, {0x11F12, 0x11F3A}, {0x11F3E, 0x11F59},
    {0x1342F, 0x1342F}, {0x13439, 0x13455}, {0x1B132, 0x1B132}, {0x1B155, 0x1B155},
    {0x1D2C0, 0x1D2D3}, {0x1DF25, 0x1DF2A}, {0x1E030, 0x1E06D}, {0x1E08F, 0x1E08F},
    {0x1E4D0, 0x1E4F9}, {0x1F6DC, 0x1F6DC}, {0x1F774, 0x1F776}, {0x1F77B, 0x1F77F},
    {0x1F7D9, 0x1F7D9}, {0x1FA75, 0x1FA77}, {0x1FA87, 0x1FA88}, {0x1FAAD, 0x1FAAF},
    {0x1FABB, 0x1FABD}, {0x1FABF, 0x1FABF}, {0x1FACE, 0x1FACF}, {0x1FADA, 0x1FADB},
    {0x1FAE8, 0x1FAE8}, {0x1FAF7, 0x1FAF8}, {0x2B739, 0x2B739}, {0x31350, 0x323AF},
};

// True when `c` lies in UNKNOWN_TO_OLDER_TABLES.
constexpr bool unknown_to_older_tables(char32_t c) {
    return std::any_of(
        std::begin(UNKNOWN_TO_OLDER_TABLES), std::end(UNKNOWN_TO_OLDER_TABLES),
        [c](const CodePointRange& range) { return c >= range.first && c <= range.last; });
}

// One character as laid out in a cell: a code point and the marks and invisible characters that
// follow it.
struct CharacterSpan {
    std::size_t length = 0;  // bytes, at least 1 unless the text is empty
    // Columns it takes once stored in a cell: 1 or 2; 0 for empty text and for an invisible
    // character with nothing before it, which shows nothing and is skipped.
    int width = 0;
};

// The character at the start of `text` when it is not plain ASCII (see next_character).
CharacterSpan next_other_character(std::string_view text);

// The character at the start of `text`. Controls, unfit code points, invalid UTF-8 and a mark with
// nothing before it are one narrow character each (a cell shows them as U+FFFD).
inline CharacterSpan next_character(std::string_view text) {
    // ASCII is never followed by anything that belongs to it unless a non-ASCII byte comes next.
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80 &&
        (text.size() == 1 || static_cast<unsigned char>(text[1]) < 0x80)) {
        return CharacterSpan{1, 1};
    }
    return next_other_character(text);
}

}  // namespace kelvorn::tui
