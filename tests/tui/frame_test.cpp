// Frames and cells: blank frames, clipping, reuse of storage, the terminal-safe form that a
// cell gives every symbol, and which cells a wide symbol covers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/colour.hpp"
#include "tui/frame.hpp"

namespace kelvorn::tui {
namespace {

// Equality has to take in how a colour was given as well as its numbers: black as RGB and the
// terminal's default both compare unequal to BLACK, while two colours built the same way with the
// same values are equal.
TEST(Colour, FactoriesKeepUnusedFieldsZeroSoEqualityIsByValue) {
    EXPECT_EQ(Colour::palette(4), BLUE);
    // An index past 15 wraps instead of being rejected or clamped: 20 - 16 = 4.
    EXPECT_EQ(Colour::palette(20), Colour::palette(4));  // the palette has sixteen colours
    EXPECT_EQ(Colour::rgb(140, 34, 0), Colour::rgb(140, 34, 0));
    EXPECT_NE(Colour::rgb(0, 0, 0), BLACK);
    EXPECT_NE(Colour::terminal_default(), BLACK);
    EXPECT_EQ(Colour::terminal_default(), Colour{});
}

TEST(Frame, NewFrameIsBlankEverywhere) {
    const Frame frame(3, 2);
    EXPECT_EQ(frame.width(), 3);
    EXPECT_EQ(frame.height(), 2);
    EXPECT_EQ(frame.area(), (Rect{0, 0, 3, 2}));
    // Rows are joined by a newline with none after the last one, so 3x2 gives 3 + 1 + 3
    // characters.
    EXPECT_EQ(frame.to_text(), "   \n   ");
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const Cell* c = frame.cell(x, y);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->symbol(), " ");
            EXPECT_EQ(c->fg, Colour::terminal_default());
            EXPECT_EQ(c->bg, Colour::terminal_default());
            EXPECT_FALSE(c->bold);
            EXPECT_TRUE(c->blank());
            // Comparing with a default Cell also catches state that the field checks above do not
            // name.
            EXPECT_EQ(*c, Cell{});
        }
    }
}

TEST(Frame, WritesOutsideAreClipped) {
    struct Case {
        int x, y;
        bool inside;
    };
    // For a 4x2 frame the valid range is x 0..3 and y 0..1, so (3, 1) is the last cell inside.
    // Each axis must be checked by itself: (4, 0) would be index 4 in row-major order, which is
    // really cell (0, 1). The huge values catch narrowing and overflow; 2147483647 cut to 16 bits,
    // for example, would be 65535.
    const Case cases[] = {{0, 0, true},      {3, 1, true},          {-1, 0, false},
                          {0, -1, false},    {4, 0, false},         {0, 2, false},
                          {4, 2, false},     {-100000, 5, false},   {65535, 0, false},
                          {0, 65535, false}, {2147483647, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        // A new frame for each case, so a '#' drawn by an earlier case cannot satisfy the search
        // below.
        Frame frame(4, 2);
        EXPECT_EQ(frame.cell(c.x, c.y) != nullptr, c.inside);
        frame.put(c.x, c.y, "#", RED, BLUE);
        const std::string text = frame.to_text();
        EXPECT_EQ(text.find('#') != std::string::npos, c.inside);
        // Two rows of 4 and one newline make 9, whether or not the one-byte '#' landed; a clipped
        // write must not grow or shrink the text.
        EXPECT_EQ(text.size(), 9u);
    }
}

TEST(Frame, PutSetsSymbolAndColoursButKeepsBold) {
    Frame frame(2, 1);
    // put() takes no bold argument, so bold is set through the cell pointer first and must survive
    // the write.
    frame.cell(1, 0)->bold = true;
    frame.put(1, 0, "@", Colour::rgb(1, 2, 3), GREEN);
    const Cell& c = *frame.cell(1, 0);
    EXPECT_EQ(c.symbol(), "@");
    EXPECT_EQ(c.fg, Colour::rgb(1, 2, 3));
    EXPECT_EQ(c.bg, GREEN);
    EXPECT_TRUE(c.bold);
    EXPECT_EQ(frame.to_text(), " @");
}

TEST(Frame, PreparedCellsAreCopiedWholeAndClipped) {
    Cell look;
    look.set_symbol("▒");
    look.fg = GREY;
    look.bg = BLACK;
    // Unlike put(), set() carries bold along, which is why the whole cell is compared with look
    // below.
    look.bold = true;
    Frame frame(3, 2);
    frame.set(2, 1, look);
    // One column past the right edge, then one before the left: neither may spill into a
    // neighbouring row, so the text shows a single symbol.
    frame.set(3, 1, look);
    frame.set(-1, 0, look);
    EXPECT_EQ(*frame.cell(2, 1), look);
    EXPECT_EQ(frame.to_text(), "   \n  ▒");
}

TEST(Frame, ResetBlanksEveryCellAndChangesSize) {
    Frame frame(5, 3);
    // Dirty every cell in symbol, colours and bold, so that anything reset() fails to clear shows
    // up in the comparisons with Cell{}.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            frame.put(x, y, "x", RED, RED);
            frame.cell(x, y)->bold = true;
        }
    }
    // Shrinking needs 8 of the 15 cells already written, so reused storage must be blanked and the
    // old column 4 must no longer be reachable.
    frame.reset(4, 2);
    EXPECT_EQ(frame.width(), 4);
    EXPECT_EQ(frame.height(), 2);
    EXPECT_EQ(frame.to_text(), "    \n    ");
    EXPECT_EQ(*frame.cell(3, 1), Cell{});
    EXPECT_EQ(frame.cell(4, 1), nullptr);
    // Growing again to 18 cells passes the first size of 15; (5, 2) is the very last, at index 2 *
    // 6 + 5 = 17.
    frame.reset(6, 3);
    EXPECT_EQ(*frame.cell(5, 2), Cell{});
    frame.reset(7, 5);  // more cells than ever before, and not a multiple of any block size
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(*frame.cell(x, y), Cell{});
        }
    }
    // An empty frame is allowed: its text has no newline, and even (0, 0) is outside.
    frame.reset(0, 0);
    EXPECT_EQ(frame.to_text(), "");
    EXPECT_EQ(frame.cell(0, 0), nullptr);
}

TEST(Frame, RowsAreRowMajor) {
    Frame frame(3, 2);
    frame.put(2, 1, "z", DEFAULT, DEFAULT);
    // x indexes within the row and y picks it, so a swapped pair would miss the symbol at (2, 1).
    EXPECT_EQ(frame.row(1)[2].symbol(), "z");
    EXPECT_EQ(frame.row(1).size(), 3u);
    EXPECT_EQ(frame.to_text(), "   \n  z");
}

TEST(Frame, AWideSymbolCoversTheNextCellOnlyWhenItIsBlank) {
    struct Case {
        const char* name;
        std::vector<std::string_view> row;
        std::string_view wide;     // per column: 'w' shows wide, '.' does not
        std::string_view covered;  // per column: 'c' covered by its left neighbour
    };
    // A wide symbol needs a blank cell to its right, so one in the last column is not shown wide.
    // In "wide before wide", 日 at 0 has 本 beside it and stays uncovered and not wide, while 本 at 1
    // has a space at 2 and covers it, giving ".w." and "..c".
    const Case cases[] = {
        {"wide before a space", {"日", " ", "a"}, "w..", ".c."},
        {"wide before a letter", {"日", "a", " "}, "...", "..."},
        {"wide in the last column", {"a", " ", "日"}, "...", "..."},
        {"two wide, each before a space", {"日", " ", "本", " "}, "w.w.", ".c.c"},
        {"wide before wide", {"日", "本", " "}, ".w.", "..c"},
        {"a space coloured differently is still blank", {"日", " "}, "w.", ".c"},
        {"narrow symbols cover nothing", {"a", " ", "#"}, "...", "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(static_cast<std::uint16_t>(c.row.size()), 1);
        for (std::size_t x = 0; x < c.row.size(); ++x) {
            // Foregrounds alternate, so a wide symbol and the space after it differ in colour, and
            // no space equals a default Cell. Coverage must therefore depend on the symbol alone,
            // not on matching or default colours.
            frame.put(static_cast<int>(x), 0, c.row[x], x % 2 == 0 ? RED : DEFAULT, BLUE);
        }
        const std::span<const Cell> row = std::as_const(frame).row(0);
        for (std::size_t x = 0; x < c.row.size(); ++x) {
            SCOPED_TRACE(x);
            EXPECT_EQ(shows_wide(row, x), c.wide[x] == 'w');
            EXPECT_EQ(covered(row, x), c.covered[x] == 'c');
        }
    }
}

// Each input goes through set_symbol() and is read back with its width. A cell holds one visible
// character plus its combining marks; an input that starts with something malformed, invisible or
// a control is stored as U+FFFD, the bytes EF BF BD.
TEST(Cell, SymbolsAreStoredInTheirTerminalSafeForm) {
    struct Case {
        std::string_view name;
        std::string_view input;
        std::string_view stored;
        bool wide;
    };
    // What comes later is dropped rather than replaced: "a" followed by an escape sequence stores
    // just "a". The NUL case gives its length of 1, since a plain literal would end at the NUL and
    // test the empty input instead. In the last case "a" and five two-byte marks, 11 bytes, are
    // kept; the other two marks go whole, so no code point is split.
    const Case cases[] = {
        {"ascii", "@", "@", false},
        {"empty becomes a space", "", " ", false},
        {"box drawing", "╭", "╭", false},
        {"latin", "é", "é", false},
        {"combining mark kept with its base", "e\xCC\x81", "e\xCC\x81", false},
        {"only the first character is kept", "ab", "a", false},
        {"NUL", std::string_view("\0", 1), "\xEF\xBF\xBD", false},
        {"escape", "\x1b", "\xEF\xBF\xBD", false},
        {"escape sequence", "\x1b[2J", "\xEF\xBF\xBD", false},
        {"newline", "\n", "\xEF\xBF\xBD", false},
        {"DEL", "\x7f", "\xEF\xBF\xBD", false},
        {"C1 CSI", "\xC2\x9B", "\xEF\xBF\xBD", false},
        {"C1 NEL", "\xC2\x85", "\xEF\xBF\xBD", false},
        {"lone continuation byte", "\x80", "\xEF\xBF\xBD", false},
        {"byte that is never UTF-8", "\xFF", "\xEF\xBF\xBD", false},
        {"Latin-1 byte", "\xE9", "\xEF\xBF\xBD", false},
        {"truncated sequence", "\xE2\x94", "\xEF\xBF\xBD", false},
        {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD", false},
        {"overlong three bytes", "\xE0\x80\xAF", "\xEF\xBF\xBD", false},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD", false},
        {"lone combining mark", "\xCC\x81", "\xEF\xBF\xBD", false},
        {"zero-width space alone", "\xE2\x80\x8B", "\xEF\xBF\xBD", false},
        {"control after a character is not kept", "a\x1b[31m", "a", false},
        {"line separator", "\xE2\x80\xA8", "\xEF\xBF\xBD", false},
        {"right-to-left override after a character is dropped", "a\xE2\x80\xAE", "a", false},
        {"variation selector dropped", "\xE2\x9D\xA4\xEF\xB8\x8F", "\xE2\x9D\xA4", false},
        {"bidi isolates after a character are dropped", "a\xE2\x81\xA6\xE2\x81\xA9", "a", false},
        {"Arabic letter mark after a character is dropped", "a\xD8\x9C", "a", false},
        {"invisible plus after a character is dropped", "a\xE2\x81\xA4", "a", false},
        {"an isolate alone", "\xE2\x81\xA6", "\xEF\xBF\xBD", false},
        {"a mark behind an invisible character is kept", "e\xE2\x80\x8B\xCC\x81", "e\xCC\x81",
         false},
        {"unassigned", "\xCD\xB8", "\xEF\xBF\xBD", false},
        {"noncharacter", "\xEF\xBF\xBF", "\xEF\xBF\xBD", false},
        {"private use", "\xEE\x80\x80", "\xEE\x80\x80", false},
        {"CJK is wide", "日", "日", true},
        {"hangul is wide", "한", "한", true},
        {"emoji is wide", "😀", "😀", true},
        {"emoji of Unicode 11 is wide", "🥰", "🥰", true},
        {"fullwidth form is wide", "Ａ", "Ａ", true},
        {"zero-width joiner sequence keeps the first picture", "👨\xE2\x80\x8D👩", "👨", true},
        {"too many marks are cut at a code point",
         "a\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85\xCC\x86\xCC\x87",
         "a\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell cell;
        // Bold and foreground are given values other than the defaults first, so a set_symbol()
        // that reset the cell would be noticed.
        cell.bold = true;
        cell.fg = RED;
        cell.set_symbol(c.input);
        EXPECT_EQ(cell.symbol(), c.stored);
        EXPECT_EQ(cell.wide(), c.wide);
        EXPECT_TRUE(cell.bold);  // the symbol alone changes
        EXPECT_EQ(cell.fg, RED);
    }
}

TEST(Cell, CopiedSymbolKeepsTheCellsColoursAndBold) {
    // The source keeps default colours and no bold, so if copy_symbol() copied the whole cell, the
    // foreground and bold checks below would fail.
    Cell wide;
    wide.set_symbol("日");
    Cell cell;
    cell.set_symbol("\xE2\x94\x80x");  // longer than what it gets: nothing may be left over
    cell.fg = RED;
    cell.bold = true;
    cell.copy_symbol(wide);
    EXPECT_EQ(cell.symbol(), "日");
    EXPECT_TRUE(cell.wide());
    EXPECT_EQ(cell.fg, RED);
    EXPECT_TRUE(cell.bold);
    // The same look built directly with set_symbol() must compare equal, so copying may leave no
    // difference in the stored symbol or its width.
    Cell expected;
    expected.set_symbol("日");
    expected.fg = RED;
    expected.bold = true;
    EXPECT_EQ(cell, expected);
}

TEST(Cell, EqualityLooksAtEverythingShownAndNothingLeftOver) {
    Cell a;
    Cell b;
    a.set_symbol("╭");  // longer symbol first, then a shorter one: no stale bytes may remain
    a.set_symbol("x");
    b.set_symbol("x");
    EXPECT_EQ(a, b);
    // From here one property is changed at a time and put back before the next, so each inequality
    // rests on a single difference: bold, background, foreground, then symbol.
    b.bold = true;
    EXPECT_NE(a, b);
    b.bold = false;
    b.bg = BLACK;
    EXPECT_NE(a, b);
    b.bg = DEFAULT;
    // The smallest step in one component is enough to make the cells differ.
    b.fg = Colour::rgb(0, 0, 1);
    EXPECT_NE(a, b);
    b.fg = DEFAULT;
    b.set_symbol("y");
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kelvorn::tui
