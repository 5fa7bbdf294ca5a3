// The UTF-8 decoder and the character table: every code point's kind, checked against glibc's
// wcwidth in a UTF-8 locale, with each deliberate difference listed and explained.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>

#include "tui/unicode.hpp"

namespace kelvorn::tui {
namespace {

TEST(Unicode, DecodingAlwaysMakesProgress) {
    struct Case {
        std::string_view input;
        char32_t value;
        std::size_t length;
        bool valid;
    };
    const Case cases[] = {
        {"A", U'A', 1, true},
        {"é", U'é', 2, true},
        {"─", U'─', 3, true},
        {"😀", U'😀', 4, true},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
        {"\xEF\xBF\xBF", 0xFFFF, 3, true},  // a noncharacter is still well-formed UTF-8
        {REPLACEMENT_UTF8, REPLACEMENT_CHARACTER, 3, true},
        {"\xFF", REPLACEMENT_CHARACTER, 1, false},
        {"\x80", REPLACEMENT_CHARACTER, 1, false},
        {"\xC1\xBF", REPLACEMENT_CHARACTER, 1, false},          // overlong two bytes
        {"\xE0\x9F\xBF", REPLACEMENT_CHARACTER, 1, false},      // overlong three bytes
        {"\xF0\x8F\xBF\xBF", REPLACEMENT_CHARACTER, 1, false},  // overlong four bytes
        {"\xED\xA0\x80", REPLACEMENT_CHARACTER, 1, false},      // a surrogate
        {"\xF4\x90\x80\x80", REPLACEMENT_CHARACTER, 1, false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", REPLACEMENT_CHARACTER, 1, false},
        {"\xE2\x94", REPLACEMENT_CHARACTER, 2, false},
        {"\xE2\x94Z", REPLACEMENT_CHARACTER, 2, false},
        {"\xF0\x9F\x98", REPLACEMENT_CHARACTER, 3, false},
        {"\xF0\x9F\x98\xC0", REPLACEMENT_CHARACTER, 3, false},
        {"\xC3(", REPLACEMENT_CHARACTER, 1, false},
        {"", REPLACEMENT_CHARACTER, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        const DecodedCodePoint d = decode_utf8(c.input);
        EXPECT_EQ(d.value, c.value);
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(d.valid, c.valid);
    }
}

// Every scalar value survives encoding and decoding, also followed by more text.
TEST(Unicode, EveryCodePointDecodesAsEncoded) {
    int failures = 0;
    for (char32_t c = 0; c <= 0x10FFFF && failures < 5; ++c) {
        if (c >= 0xD800 && c < 0xE000) {
            continue;
        }
        char bytes[5] = {};
        const std::size_t length = encode_utf8(c, bytes);
        bytes[length] = 'x';
        const DecodedCodePoint d = decode_utf8(std::string_view(bytes, length + 1));
        if (!d.valid || d.value != c || d.length != length) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c);
            ++failures;
        }
    }
}

TEST(Unicode, KindsOfCharactersANameOrAScreenMayHold) {
    struct Case {
        std::string_view name;
        char32_t c;
        CharacterKind kind;
        int width;
    };
    using enum CharacterKind;
    const Case cases[] = {
        {"letter", U'a', Narrow, 1},
        {"box drawing", U'─', Narrow, 1},
        {"shade, ambiguous width", U'▒', Narrow, 1},
        {"Greek alpha, ambiguous width", U'α', Narrow, 1},
        {"combining acute", 0x301, Mark, 0},
        {"Hangul medial vowel", 0x1160, Mark, 0},
        {"CJK ideograph", 0x4E00, Wide, 2},
        {"Hangul syllable", 0xAC00, Wide, 2},
        {"fullwidth A", 0xFF21, Wide, 2},
        {"emoji", 0x1F600, Wide, 2},
        {"smiling face with hearts (Unicode 11)", 0x1F970, Wide, 2},
        {"shaking face (Unicode 15)", 0x1FAE8, Wide, 2},
        {"soft hyphen shows", 0xAD, Narrow, 1},
        {"Arabic number sign shows", 0x600, Narrow, 1},
        {"private use", 0xE000, Narrow, 1},
        {"replacement character", REPLACEMENT_CHARACTER, Narrow, 1},
        {"Arabic letter mark", 0x61C, Invisible, 0},
        {"zero-width space", 0x200B, Invisible, 0},
        {"zero-width joiner", 0x200D, Invisible, 0},
        {"right-to-left mark", 0x200F, Invisible, 0},
        {"right-to-left override", 0x202E, Invisible, 0},
        {"word joiner", 0x2060, Invisible, 0},
        {"invisible plus", 0x2064, Invisible, 0},
        {"left-to-right isolate", 0x2066, Invisible, 0},
        {"pop directional isolate", 0x2069, Invisible, 0},
        {"byte order mark", 0xFEFF, Invisible, 0},
        {"variation selector 16", 0xFE0F, Invisible, 0},
        {"tag letter", 0xE0041, Invisible, 0},
        {"NUL", 0, Unfit, 1},
        {"escape", 0x1B, Unfit, 1},
        {"DEL", 0x7F, Unfit, 1},
        {"C1 NEL", 0x85, Unfit, 1},
        {"line separator", 0x2028, Unfit, 1},
        {"paragraph separator", 0x2029, Unfit, 1},
        {"surrogate", 0xD800, Unfit, 1},
        {"unassigned", 0x378, Unfit, 1},
        {"noncharacter", 0xFFFF, Unfit, 1},
        {"last code point, a noncharacter", 0x10FFFF, Unfit, 1},
        {"past the last code point", 0x110000, Unfit, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(character_kind(c.c), c.kind);
        EXPECT_EQ(column_width(c.c), c.width);
    }
}

// glibc's answer for a code point of each kind: wcwidth gives -1 for what is not printable.
int as_glibc_counts(CharacterKind kind) {
    switch (kind) {
        case CharacterKind::Narrow:
            return 1;
        case CharacterKind::Wide:
            return 2;
        case CharacterKind::Mark:
        case CharacterKind::Invisible:
            return 0;
        case CharacterKind::Unfit:
            break;
    }
    return -1;
}

// Whether the table may count `c` otherwise than glibc, which answers `glibc`: NUL is a control (a
// cell shows U+FFFD, it never reaches the terminal), and glibc 2.36 knows Unicode 14.0, so the code
// points assigned in 15.0 have no width there. A glibc that agrees with us (a newer one, for newer
// assignments) passes too.
bool difference_explained(char32_t c, int glibc) {
    if (c == 0) {
        return glibc == 0;
    }
    return unknown_to_older_tables(c) && glibc == -1;
}

TEST(Unicode, EveryCodePointCountsAsGlibcCountsItOrTheDifferenceIsListed) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the widths are compared with glibc's wcwidth; this C library is another";
#endif
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr)
        << "the C.UTF-8 locale is missing: the widths are compared with glibc's wcwidth in it";
    int unexplained = 0;
    for (char32_t c = 0; c <= 0x10FFFF && unexplained < 10; ++c) {
        const int glibc = wcwidth(static_cast<wchar_t>(c));
        const int ours = as_glibc_counts(character_kind(c));
        if (glibc == ours) {
            continue;
        }
        if (!difference_explained(c, glibc)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << std::dec
                          << ": glibc " << glibc << ", ours " << ours;
            ++unexplained;
        }
    }
    std::setlocale(LC_CTYPE, "C");
}

// The list of code points older tables do not know holds nothing else: each one is assigned and
// counted by our table, and glibc 2.36 (or an older one) gives it no width. With the test above,
// the list is exactly where the two differ, so names keep every emoji an older terminal knows.
TEST(Unicode, WhatOlderTablesDoNotKnowIsExactlyWhatTheyLack) {
    struct Case {
        std::string_view name;
        char32_t c;
        bool unknown;
    };
    const Case cases[] = {
        {"letter", U'a', false},
        {"emoji of Unicode 11", 0x1F970, false},
        {"thong sandal, Unicode 13", 0x1FA74, false},
        {"light blue heart, first of Unicode 15's hearts", 0x1FA75, true},
        {"pink heart, Unicode 15", 0x1FA77, true},
        {"drop of blood, Unicode 12, right after them", 0x1FA78, false},
        {"shaking face, Unicode 15", 0x1FAE8, true},
        {"last of CJK Extension H", 0x323AF, true},
        {"unassigned after it", 0x323B0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unknown_to_older_tables(c.c), c.unknown);
    }
#if defined(__GLIBC__) && (__GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ <= 36))
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const bool older_glibc = true;
#else
    const bool older_glibc = false;
#endif
    for (const CodePointRange& range : UNKNOWN_TO_OLDER_TABLES) {
        for (char32_t c = range.first; c <= range.last; ++c) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c));
            ASSERT_NE(character_kind(c), CharacterKind::Unfit);
            if (older_glibc) {
                ASSERT_EQ(wcwidth(static_cast<wchar_t>(c)), -1);
            }
        }
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(Unicode, NextCharacterTakesTheMarksAndInvisiblesThatFollow) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::size_t length;
        int width;
    };
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"ASCII", "ab", 1, 1},
        {"ASCII with a mark", "e\xCC\x81x", 3, 1},
        {"wide", "日本", 3, 2},
        {"emoji with a variation selector", "😀\xEF\xB8\x8Fx", 7, 2},
        {"letter with an isolate behind it", "a\xE2\x81\xA6x", 4, 1},
        {"an isolate alone shows nothing", "\xE2\x81\xA6x", 3, 0},
        {"a mark alone is one replaced character", "\xCC\x81\xCC\x81", 2, 1},
        {"control", "\x1b[", 1, 1},
        {"broken UTF-8", "\xE2\x94x", 2, 1},
        {"unassigned", "\xCD\xB8\xCC\x81", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CharacterSpan span = next_character(c.text);
        EXPECT_EQ(span.length, c.length);
        EXPECT_EQ(span.width, c.width);
    }
}

}  // namespace
}  // namespace kelvorn::tui
