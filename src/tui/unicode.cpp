#include "tui/unicode.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kelvorn::tui {

namespace {

struct WidthRange {
    char32_t first;
    char32_t last;
    int width;
};

// Code points whose width is not 1, sorted: zero-width marks (0) and East Asian wide and fullwidth
// characters including emoji shown as pictures (2), as common terminal emulators lay them out.
constexpr WidthRange WIDTH_RANGES[] = {
    {0x300, 0x36F, 0},     {0x483, 0x486, 0},     {0x488, 0x489, 0},     {0x591, 0x5BD, 0},
    {0x5BF, 0x5BF, 0},     {0x5C1, 0x5C2, 0},     {0x5C4, 0x5C5, 0},     {0x5C7, 0x5C7, 0},
    {0x600, 0x603, 0},     {0x610, 0x615, 0},     {0x64B, 0x65E, 0},     {0x670, 0x670, 0},
    {0x6D6, 0x6E4, 0},     {0x6E7, 0x6E8, 0},     {0x6EA, 0x6ED, 0},     {0x70F, 0x70F, 0},
    {0x711, 0x711, 0},     {0x730, 0x74A, 0},     {0x7A6, 0x7B0, 0},     {0x7EB, 0x7F3, 0},
    {0x901, 0x902, 0},     {0x93C, 0x93C, 0},     {0x941, 0x948, 0},     {0x94D, 0x94D, 0},
    {0x951, 0x954, 0},     {0x962, 0x963, 0},     {0x981, 0x981, 0},     {0x9BC, 0x9BC, 0},
    {0x9C1, 0x9C4, 0},     {0x9CD, 0x9CD, 0},     {0x9E2, 0x9E3, 0},     {0xA01, 0xA02, 0},
    {0xA3C, 0xA3C, 0},     {0xA41, 0xA42, 0},     {0xA47, 0xA48, 0},     {0xA4B, 0xA4D, 0},
    {0xA70, 0xA71, 0},     {0xA81, 0xA82, 0},     {0xABC, 0xABC, 0},     {0xAC1, 0xAC5, 0},
    {0xAC7, 0xAC8, 0},     {0xACD, 0xACD, 0},     {0xAE2, 0xAE3, 0},     {0xB01, 0xB01, 0},
    {0xB3C, 0xB3C, 0},     {0xB3F, 0xB3F, 0},     {0xB41, 0xB43, 0},     {0xB4D, 0xB4D, 0},
    {0xB56, 0xB56, 0},     {0xB82, 0xB82, 0},     {0xBC0, 0xBC0, 0},     {0xBCD, 0xBCD, 0},
    {0xC3E, 0xC40, 0},     {0xC46, 0xC48, 0},     {0xC4A, 0xC4D, 0},     {0xC55, 0xC56, 0},
    {0xCBC, 0xCBC, 0},     {0xCBF, 0xCBF, 0},     {0xCC6, 0xCC6, 0},     {0xCCC, 0xCCD, 0},
    {0xCE2, 0xCE3, 0},     {0xD41, 0xD43, 0},     {0xD4D, 0xD4D, 0},     {0xDCA, 0xDCA, 0},
    {0xDD2, 0xDD4, 0},     {0xDD6, 0xDD6, 0},     {0xE31, 0xE31, 0},     {0xE34, 0xE3A, 0},
    {0xE47, 0xE4E, 0},     {0xEB1, 0xEB1, 0},     {0xEB4, 0xEB9, 0},     {0xEBB, 0xEBC, 0},
    {0xEC8, 0xECD, 0},     {0xF18, 0xF19, 0},     {0xF35, 0xF35, 0},     {0xF37, 0xF37, 0},
    {0xF39, 0xF39, 0},     {0xF71, 0xF7E, 0},     {0xF80, 0xF84, 0},     {0xF86, 0xF87, 0},
    {0xF90, 0xF97, 0},     {0xF99, 0xFBC, 0},     {0xFC6, 0xFC6, 0},     {0x102D, 0x1030, 0},
    {0x1032, 0x1032, 0},   {0x1036, 0x1037, 0},   {0x1039, 0x1039, 0},   {0x1058, 0x1059, 0},
    {0x1100, 0x115F, 2},   {0x1160, 0x11FF, 0},   {0x135F, 0x135F, 0},   {0x1712, 0x1714, 0},
    {0x1732, 0x1734, 0},   {0x1752, 0x1753, 0},   {0x1772, 0x1773, 0},   {0x17B4, 0x17B5, 0},
    {0x17B7, 0x17BD, 0},   {0x17C6, 0x17C6, 0},   {0x17C9, 0x17D3, 0},   {0x17DD, 0x17DD, 0},
    {0x180B, 0x180D, 0},   {0x18A9, 0x18A9, 0},   {0x1920, 0x1922, 0},   {0x1927, 0x1928, 0},
    {0x1932, 0x1932, 0},   {0x1939, 0x193B, 0},   {0x1A17, 0x1A18, 0},   {0x1B00, 0x1B03, 0},
    {0x1B34, 0x1B34, 0},   {0x1B36, 0x1B3A, 0},   {0x1B3C, 0x1B3C, 0},   {0x1B42, 0x1B42, 0},
    {0x1B6B, 0x1B73, 0},   {0x1DC0, 0x1DCA, 0},   {0x1DFE, 0x1DFF, 0},   {0x200B, 0x200F, 0},
    {0x202A, 0x202E, 0},   {0x2060, 0x2063, 0},   {0x206A, 0x206F, 0},   {0x20D0, 0x20EF, 0},
    {0x231A, 0x231B, 2},   {0x2329, 0x232A, 2},   {0x23E9, 0x23EC, 2},   {0x23F0, 0x23F0, 2},
    {0x23F3, 0x23F3, 2},   {0x25FD, 0x25FE, 2},   {0x2614, 0x2615, 2},   {0x2648, 0x2653, 2},
    {0x267F, 0x267F, 2},   {0x2693, 0x2693, 2},   {0x26A1, 0x26A1, 2},   {0x26AA, 0x26AB, 2},
    {0x26BD, 0x26BE, 2},   {0x26C4, 0x26C5, 2},   {0x26CE, 0x26CE, 2},   {0x26D4, 0x26D4, 2},
    {0x26EA, 0x26EA, 2},   {0x26F2, 0x26F3, 2},   {0x26F5, 0x26F5, 2},   {0x26FA, 0x26FA, 2},
    {0x26FD, 0x26FD, 2},   {0x2705, 0x2705, 2},   {0x270A, 0x270B, 2},   {0x2728, 0x2728, 2},
    {0x274C, 0x274C, 2},   {0x274E, 0x274E, 2},   {0x2753, 0x2755, 2},   {0x2757, 0x2757, 2},
    {0x2795, 0x2797, 2},   {0x27B0, 0x27B0, 2},   {0x27BF, 0x27BF, 2},   {0x2B1B, 0x2B1C, 2},
    {0x2B50, 0x2B50, 2},   {0x2B55, 0x2B55, 2},   {0x2E80, 0x303E, 2},   {0x3040, 0xA4CF, 2},
    {0xA806, 0xA806, 0},   {0xA80B, 0xA80B, 0},   {0xA825, 0xA826, 0},   {0xA960, 0xA97C, 2},
    {0xAC00, 0xD7A3, 2},   {0xF900, 0xFAFF, 2},   {0xFB1E, 0xFB1E, 0},   {0xFE00, 0xFE0F, 0},
    {0xFE10, 0xFE19, 2},   {0xFE20, 0xFE23, 0},   {0xFE30, 0xFE6F, 2},   {0xFEFF, 0xFEFF, 0},
    {0xFF00, 0xFF60, 2},   {0xFFE0, 0xFFE6, 2},   {0xFFF9, 0xFFFB, 0},   {0x10A01, 0x10A03, 0},
    {0x10A05, 0x10A06, 0}, {0x10A0C, 0x10A0F, 0}, {0x10A38, 0x10A3A, 0}, {0x10A3F, 0x10A3F, 0},
    {0x16FE0, 0x16FE0, 2}, {0x17000, 0x187EC, 2}, {0x18800, 0x18AF2, 2}, {0x1B000, 0x1B001, 2},
    {0x1D167, 0x1D169, 0}, {0x1D173, 0x1D182, 0}, {0x1D185, 0x1D18B, 0}, {0x1D1AA, 0x1D1AD, 0},
    {0x1D242, 0x1D244, 0}, {0x1F004, 0x1F004, 2}, {0x1F0CF, 0x1F0CF, 2}, {0x1F18E, 0x1F18E, 2},
    {0x1F191, 0x1F19A, 2}, {0x1F200, 0x1F202, 2}, {0x1F210, 0x1F23B, 2}, {0x1F240, 0x1F248, 2},
    {0x1F250, 0x1F251, 2}, {0x1F300, 0x1F320, 2}, {0x1F32D, 0x1F335, 2}, {0x1F337, 0x1F37C, 2},
    {0x1F37E, 0x1F393, 2}, {0x1F3A0, 0x1F3CA, 2}, {0x1F3CF, 0x1F3D3, 2}, {0x1F3E0, 0x1F3F0, 2},
    {0x1F3F4, 0x1F3F4, 2}, {0x1F3F8, 0x1F43E, 2}, {0x1F440, 0x1F440, 2}, {0x1F442, 0x1F4FC, 2},
    {0x1F4FF, 0x1F53D, 2}, {0x1F54B, 0x1F54E, 2}, {0x1F550, 0x1F567, 2}, {0x1F57A, 0x1F57A, 2},
    {0x1F595, 0x1F596, 2}, {0x1F5A4, 0x1F5A4, 2}, {0x1F5FB, 0x1F64F, 2}, {0x1F680, 0x1F6C5, 2},
    {0x1F6CC, 0x1F6CC, 2}, {0x1F6D0, 0x1F6D2, 2}, {0x1F6EB, 0x1F6EC, 2}, {0x1F6F4, 0x1F6F6, 2},
    {0x1F910, 0x1F91E, 2}, {0x1F920, 0x1F927, 2}, {0x1F930, 0x1F930, 2}, {0x1F933, 0x1F93E, 2},
    {0x1F940, 0x1F94B, 2}, {0x1F950, 0x1F95E, 2}, {0x1F980, 0x1F991, 2}, {0x1F9C0, 0x1F9C0, 2},
    {0x20000, 0x2FFFD, 2}, {0x30000, 0x3FFFD, 2}, {0xE0001, 0xE0001, 0}, {0xE0020, 0xE007F, 0},
    {0xE0100, 0xE01EF, 0},
};

constexpr bool is_continuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

}  // namespace

DecodedCodePoint decode_utf8(std::string_view text) {
    if (text.empty()) {
        return DecodedCodePoint{REPLACEMENT_CHARACTER, 0, false};
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80u) {
        return DecodedCodePoint{lead, 1, true};
    }
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char second_low =
        0x80u;  // allowed range of the second byte (rules out overlong forms,
    unsigned char second_high = 0xBFu;  // surrogates and values past U+10FFFF)
    if (lead >= 0xC2u && lead <= 0xDFu) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0u) {
            second_low = 0xA0u;
        } else if (lead == 0xEDu) {
            second_high = 0x9Fu;
        }
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0u) {
            second_low = 0x90u;
        } else if (lead == 0xF4u) {
            second_high = 0x8Fu;
        }
    } else {
        return DecodedCodePoint{REPLACEMENT_CHARACTER, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size()) {
            return DecodedCodePoint{REPLACEMENT_CHARACTER, i, false};
        }
        const unsigned char next = byte(i);
        const bool fits =
            i == 1 ? (next >= second_low && next <= second_high) : is_continuation(next);
        if (!fits) {
            return DecodedCodePoint{REPLACEMENT_CHARACTER, i, false};
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    return DecodedCodePoint{value, length, true};
}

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

int column_width_by_search(char32_t c) {
    const auto* end = std::end(WIDTH_RANGES);
    const auto* it = std::upper_bound(std::begin(WIDTH_RANGES), end, c,
                                      [](char32_t v, const WidthRange& r) { return v < r.first; });
    if (it == std::begin(WIDTH_RANGES)) {
        return 1;
    }
    --it;
    return c <= it->last ? it->width : 1;
}

// Widths of the whole Basic Multilingual Plane, one byte each, computed once: every cell of every
// frame asks for the width of its symbol, so this must be a single load.
using BmpWidths = std::array<std::uint8_t, 0x10000>;

const BmpWidths& bmp_widths() {
    static const BmpWidths widths = [] {
        BmpWidths w;
        w.fill(1);
        for (const WidthRange& r : WIDTH_RANGES) {
            for (char32_t c = r.first; c <= r.last && c < 0x10000; ++c) {
                w[c] = static_cast<std::uint8_t>(r.width);
            }
        }
        return w;
    }();
    return widths;
}

}  // namespace

int column_width(char32_t c) {
    if (c < 0x300) {
        return 1;
    }
    if (c < 0x10000) {
        return bmp_widths()[c];
    }
    return column_width_by_search(c);
}

bool is_format_character(char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0x600 && c <= 0x603) || c == 0x70F || (c >= 0x180B && c <= 0x180D) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

}  // namespace kelvorn::tui

namespace kelvorn::tui {

CharacterSpan next_character(std::string_view text) {
    if (text.empty()) {
        return CharacterSpan{0, 0};
    }
    if (static_cast<unsigned char>(text[0]) < 0x80u) {
        // ASCII is never followed by anything that belongs to it, except combining marks.
        if (text.size() == 1 || static_cast<unsigned char>(text[1]) < 0x80u) {
            return CharacterSpan{1, 1};
        }
    }
    const DecodedCodePoint first = decode_utf8(text);
    if (!first.valid || is_control(first.value)) {
        return CharacterSpan{first.length, 1};
    }
    const int width = column_width(first.value);
    if (width == 0) {
        return CharacterSpan{first.length, 1};
    }
    std::size_t length = first.length;
    while (length < text.size()) {
        const DecodedCodePoint mark = decode_utf8(text.substr(length));
        if (!mark.valid || is_control(mark.value) || column_width(mark.value) != 0) {
            break;
        }
        length += mark.length;
    }
    return CharacterSpan{length, width};
}

}  // namespace kelvorn::tui
