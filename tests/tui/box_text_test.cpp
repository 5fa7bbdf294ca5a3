// Boxes (sides, corners, titles, backgrounds) and word-wrapped text in a box's inner area.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tui/box.hpp"
#include "tui/colour.hpp"
#include "tui/frame.hpp"
#include "tui/text.hpp"

namespace kelvorn::tui {
namespace {

// Builds the expected text in the form to_text gives: a newline between rows and none after the
// last. Blank cells must be spelled out as spaces.
std::string join(std::initializer_list<std::string_view> rows) {
    std::string s;
    bool first = true;
    for (std::string_view row : rows) {
        // A flag is used because testing for an empty string would lose a newline when the first
        // row is itself empty.
        if (!first) {
            s += '\n';
        }
        first = false;
        s += row;
    }
    return s;
}

// A corner symbol appears only where two drawn sides meet. Where the neighbouring side is missing,
// the line runs on to the edge of the area.
TEST(Box, SidesAndCorners) {
    struct Case {
        std::string_view name;
        Sides sides;
        std::string expected;
    };
    // Sides not named stay off. C++ wants designated fields in the order they are declared, which
    // is why right comes before left.
    const Case cases[] = {
        {"all", Sides::all(), join({"╭────╮", "│    │", "╰────╯"})},
        {"none", Sides{}, join({"      ", "      ", "      "})},
        {"top only: no corners", Sides{.top = true}, join({"──────", "      ", "      "})},
        {"bottom only", Sides{.bottom = true}, join({"      ", "      ", "──────"})},
        {"left and top", Sides{.top = true, .left = true}, join({"╭─────", "│     ", "│     "})},
        {"right and bottom", Sides{.right = true, .bottom = true},
         join({"     │", "     │", "─────╯"})},
        {"top and bottom", Sides{.top = true, .bottom = true},
         join({"──────", "      ", "──────"})},
        {"left and right", Sides{.right = true, .left = true},
         join({"│    │", "│    │", "│    │"})},
        {"all but left", Sides{.top = true, .right = true, .bottom = true},
         join({"─────╮", "     │", "─────╯"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(6, 3);
        draw_box(frame, frame.area(), Box{c.sides, WHITE, BLUE, {}});
        // to_text holds symbols only, so this test says nothing about the colours passed in.
        EXPECT_EQ(frame.to_text(), c.expected);
    }
}

// Title positions are counted along the side without its corners: 8 columns in this 10-wide frame
// with all sides, 9 with only the left corner and 10 with neither.
TEST(Box, Titles) {
    struct Case {
        std::string_view name;
        Sides sides;
        std::vector<Title> titles;
        std::string expected;
    };
    using enum TitlePlace;
    // A centred title gets half the free columns, rounded down, before it. "abc" on 8 columns
    // leaves 5, so 2 before and 3 after. A title that is too long is cut at the end. In "abcdefg日"
    // the last character needs columns 8 and 9 of 8, so it is dropped whole and the line shows in
    // the column left over.
    const Case cases[] = {
        {"left title after the corner",
         Sides::all(),
         {{"ab", TopLeft}},
         join({"╭ab──────╮", "╰────────╯"})},
        {"centred, even free width",
         Sides::all(),
         {{"ab", TopCentre}},
         join({"╭───ab───╮", "╰────────╯"})},
        {"centred, odd free width rounds down",
         Sides::all(),
         {{"abc", TopCentre}},
         join({"╭──abc───╮", "╰────────╯"})},
        {"bottom left and bottom centre",
         Sides::all(),
         {{"x", BottomLeft}, {"yz", BottomCentre}},
         join({"╭────────╮", "╰x──yz───╯"})},
        {"exactly the side's length",
         Sides::all(),
         {{"abcdefgh", TopCentre}},
         join({"╭abcdefgh╮", "╰────────╯"})},
        {"left title longer than the side is cut",
         Sides::all(),
         {{"abcdefghijk", TopLeft}},
         join({"╭abcdefgh╮", "╰────────╯"})},
        {"centred title longer than the side is cut",
         Sides::all(),
         {{"abcdefghijk", TopCentre}},
         join({"╭abcdefgh╮", "╰────────╯"})},
        {"no left side: title in the first column",
         Sides{.top = true},
         {{"ab", TopLeft}},
         join({"ab────────", "          "})},
        {"top side only, centred",
         Sides{.top = true},
         {{" Ann ", TopCentre}},
         join({"── Ann ───", "          "})},
        {"no right side: the side runs to the last column",
         Sides{.top = true, .left = true},
         {{"abc", TopCentre}},
         join({"╭───abc───", "│         "})},
        {"characters, not bytes",
         Sides::all(),
         {{"żółw", TopCentre}},
         join({"╭──żółw──╮", "╰────────╯"})},
        {"wide characters take two columns",
         Sides::all(),
         {{"日本", TopCentre}},
         join({"╭──日 本 ──╮", "╰────────╯"})},
        {"a wide character that would stick out is cut",
         Sides::all(),
         {{"abcdefg日", TopLeft}},
         join({"╭abcdefg─╮", "╰────────╯"})},
        {"empty title changes nothing",
         Sides::all(),
         {{"", TopCentre}},
         join({"╭────────╮", "╰────────╯"})},
        {"bidi isolates take no column and never reach a cell",
         Sides::all(),
         {{"\u2066ab\u2069", TopCentre}},
         join({"╭───ab───╮", "╰────────╯"})},
        {"an emoji of Unicode 11 takes two columns",
         Sides::all(),
         {{"a🥰b", TopCentre}},
         join({"╭──a🥰 b──╮", "╰────────╯"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(10, 2);
        draw_box(frame, frame.area(), Box{c.sides, WHITE, BLUE, c.titles});
        // to_text gives a space for the second column of a wide character, which is why the
        // expected rows have one after each.
        EXPECT_EQ(frame.to_text(), c.expected);
    }
}

TEST(Box, BackgroundFirstThenSidesInSideColourThenTitles) {
    // Every cell starts with a symbol and colours that the box does not use, so each cell it
    // changes, or leaves alone, can be told apart.
    Frame frame(7, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 7; ++x) {
            frame.put(x, y, "x", RED, GREEN);
            // Column 3 runs through both the title and the inside of the box, so bold can be
            // checked in each.
            frame.cell(x, y)->bold = (x == 3);
        }
    }
    const Colour side = Colour::rgb(140, 34, 0);
    const Title titles[] = {{"T", TitlePlace::TopCentre}};
    // The box covers columns 1 to 5 and rows 1 to 3. After the corner the top side has 4 columns,
    // so the title "T" leaves 3 free and goes one column in, at x = 3.
    draw_box(frame, Rect{1, 1, 5, 3}, Box{Sides{.top = true, .left = true}, side, BLUE, titles});
    EXPECT_EQ(frame.to_text(), join({"xxxxxxx", "x╭─T──x", "x│xxxxx", "x│xxxxx"}));
    // Outside the box: untouched.
    EXPECT_EQ(frame.cell(0, 1)->bg, GREEN);
    // One cell beside the box and one above it, both just past its edges.
    EXPECT_EQ(frame.cell(6, 0)->bg, GREEN);
    // Side and title cells: side colour on the box background.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {5, 1}, {1, 3}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // The cells checked are the corner, two of the top line, the title and the lowest cell of
        // the left side. The title has no colour of its own.
        EXPECT_EQ(frame.cell(x, y)->fg, side);
        EXPECT_EQ(frame.cell(x, y)->bg, BLUE);
    }
    // Inside: symbol, foreground and bold stay, background is the box's.
    EXPECT_EQ(frame.cell(3, 2)->symbol(), "x");
    EXPECT_EQ(frame.cell(3, 2)->fg, RED);
    EXPECT_EQ(frame.cell(3, 2)->bg, BLUE);
    EXPECT_TRUE(frame.cell(3, 2)->bold);
    EXPECT_TRUE(frame.cell(3, 1)->bold);  // bold is not the box's business
}

// Layout uses the whole box and only the drawing is clipped. The top side is 8 columns long, so
// the 6-letter title starts one column in, at x = 4, and just its first letter is visible.
TEST(Box, IsClippedToTheFrame) {
    Frame frame(5, 3);
    const Title titles[] = {{"abcdef", TitlePlace::TopCentre}};
    draw_box(frame, Rect{2, 1, 10, 10}, Box{Sides::all(), WHITE, BLUE, titles});
    EXPECT_EQ(frame.to_text(), join({"     ", "  ╭─a", "  │  "}));
    EXPECT_EQ(frame.cell(4, 2)->bg, BLUE);
    EXPECT_EQ(frame.cell(1, 2)->bg, DEFAULT);
    // A width of 0 must stop everything, even though the height is 3 and the corner lies inside
    // the frame.
    draw_box(frame, Rect{0, 0, 0, 3}, Box{Sides::all(), WHITE, RED, titles});  // empty: nothing
    EXPECT_EQ(frame.cell(0, 0)->bg, DEFAULT);
}

// Each drawn side takes one column or row from its own edge: top and left move the origin, and
// every side shrinks the size.
TEST(Box, InnerArea) {
    struct Case {
        Sides sides;
        Rect area;
        Rect inner;
    };
    // With all sides, 10 x 5 at (2, 3) becomes 8 x 3 at (3, 4). A 1 x 1 area has less than two
    // sides need, so its size stops at 0 and does not go below, while the origin still moves.
    const Case cases[] = {
        {Sides::all(), {2, 3, 10, 5}, {3, 4, 8, 3}},
        {Sides{}, {2, 3, 10, 5}, {2, 3, 10, 5}},
        {Sides{.top = true}, {0, 0, 47, 21}, {0, 1, 47, 20}},
        {Sides{.right = true, .bottom = true}, {1, 1, 4, 4}, {1, 1, 3, 3}},
        {Sides{.left = true}, {1, 1, 4, 4}, {2, 1, 3, 4}},
        {Sides::all(), {0, 0, 2, 2}, {1, 1, 0, 0}},
        {Sides::all(), {0, 0, 1, 1}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace shows the area.
        SCOPED_TRACE(testing::Message()
                     << c.area.x << "," << c.area.y << " " << c.area.width << "x" << c.area.height);
        EXPECT_EQ(inner_area(c.area, c.sides), c.inner);
    }
}

// A word moves down whole when it does not fit in the rest of a row, and is split only when it is
// longer than a full row. Blanks are kept inside a row and dropped at its start or at a break.
TEST(Text, WrapsWordsInTheInnerArea) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::uint16_t width, height;
        std::string expected;
    };
    // In "ab cdefghij" at width 4 the long word starts on a new row and splits into "cdef" and
    // "ghij". In "日本語" at width 5 two characters take 4 columns and the third needs 2, so it goes
    // down. A wide character that can never fit a one-column area becomes U+FFFD. Invisible
    // characters between two blanks leave both blanks standing, hence the two spaces in "ab  c".
    const Case cases[] = {
        {"fits on one row", "hello world", 11, 1, "hello world"},
        {"breaks between words", "hello world", 5, 3, join({"hello", "world", "     "})},
        {"blanks between words stay inside a row", "a  b", 6, 1, "a  b  "},
        {"leading blanks are dropped", "   abc", 5, 1, "abc  "},
        {"blanks at a break are dropped", "abc   def", 4, 2, join({"abc ", "def "})},
        {"blanks fill a row exactly, then the break", "ab cd ef", 5, 2, join({"ab cd", "ef   "})},
        {"long word is split", "abcdefghij", 4, 3, join({"abcd", "efgh", "ij  "})},
        {"long word starts on a fresh row", "ab cdefghij", 4, 3, join({"ab  ", "cdef", "ghij"})},
        {"word after a split word", "abcdef gh", 4, 3, join({"abcd", "ef  ", "gh  "})},
        {"short word goes down whole", "abc de", 4, 2, join({"abc ", "de  "})},
        {"lines split on newline", "ab\ncd", 4, 3, join({"ab  ", "cd  ", "    "})},
        {"an empty line takes a row", "ab\n\ncd", 2, 3, join({"ab", "  ", "cd"})},
        {"a blank line takes a row", "ab\n   \ncd", 2, 3, join({"ab", "  ", "cd"})},
        {"rows beyond the height are not shown", "a b c d", 1, 2, join({"a", "b"})},
        {"long word cut at the last row", "abcdefghij", 3, 2, join({"abc", "def"})},
        {"tab is a blank", "a\tb", 3, 1, "a b"},
        {"characters, not bytes", "żółw ósmy", 4, 2, join({"żółw", "ósmy"})},
        {"wide characters take two columns", "日本語", 5, 2, join({"日 本  ", "語    "})},
        {"wide character in a one-column area", "日a", 1, 2, join({"\xEF\xBF\xBD", "a"})},
        {"controls become replacement characters", "a\x1b[2Jb", 8, 1, "a\xEF\xBF\xBD[2Jb  "},
        {"invisible characters take no column", "a\u200Bb\u061C c\u2066", 4, 1, "ab c"},
        {"a word of invisible characters alone", "ab \u2066\u2069 c", 6, 1, "ab  c "},
        {"an emoji of Unicode 11 is wide", "🥰🥰", 3, 2, join({"🥰  ", "🥰  "})},
        {"zero width: nothing", "abc", 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame is exactly the text area, so trailing spaces in the expected rows are cells
        // the text did not reach.
        Frame frame(c.width, c.height);
        draw_text(frame, frame.area(), c.text);
        // Without columns, to_text is just the newlines between rows, one for a height of 2. It is
        // worked out here, and the expected field of that case is not used.
        EXPECT_EQ(frame.to_text(), c.width == 0 ? std::string(c.height - 1u, '\n') : c.expected);
    }
}

TEST(Text, StartsAtTheInnerAreaAndIsClipped) {
    Frame frame(6, 3);
    // Words wrap at the area's full 10 columns, not at the 4 that are visible. "abcdef ghij" needs
    // 11, so "ghij" goes to the second row, and "ef" is lost to clipping instead of wrapping.
    draw_text(frame, Rect{2, 1, 10, 5}, "abcdef ghij");
    EXPECT_EQ(frame.to_text(), join({"      ", "  abcd", "  ghij"}));
}

TEST(Text, TakesTheForegroundItIsGiven) {
    Frame frame(4, 1);
    draw_text(frame, frame.area(), "a b", WHITE);
    // Column 1 is the blank between the letters. It is written like a letter and takes the colour
    // too.
    for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(frame.cell(x, 0)->fg, WHITE);
    }
    EXPECT_EQ(frame.cell(3, 0)->fg, DEFAULT);  // not written
}

// Only a black background makes the text follow the side colour. On any other background tested
// here the result is DEFAULT, whatever the sides are.
TEST(Box, TextInABlackBoxTakesTheSideColour) {
    struct Case {
        std::string_view name;
        Colour side, background, text;
    };
    const Case cases[] = {
        {"black box: the default could be black on a light theme", WHITE, BLACK, WHITE},
        {"black box with grey sides", GREY, BLACK, GREY},
        {"blue box keeps the default", WHITE, BLUE, DEFAULT},
        {"box in the default background keeps the default", WHITE, DEFAULT, DEFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_colour(Box{Sides::all(), c.side, c.background, {}}), c.text);
    }
}

TEST(Text, CellsKeepTheBackgroundAndTakeTheDefaultForeground) {
    Frame frame(8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            frame.put(x, y, ".", RED, GREEN);
        }
    }
    // The box goes first: it sets the background that the text then keeps, and the old dots inside
    // it survive both steps.
    draw_box(frame, frame.area(), Box{Sides::all(), WHITE, BLUE, {}});
    // One cell off each edge of the 8 x 4 frame leaves 6 x 2 at (1, 1).
    const Rect inner = inner_area(frame.area(), Sides::all());
    draw_text(frame, inner, "ab  c");
    // The text is 5 columns wide, so the dot in column 6 and the whole second row remain: short
    // rows are not padded and unused rows are not cleared.
    EXPECT_EQ(frame.to_text(), join({"╭──────╮", "│ab  c.│", "│......│", "╰──────╯"}));
    for (int x = 1; x <= 5; ++x) {  // letters and the blanks between them
        SCOPED_TRACE(x);
        EXPECT_EQ(frame.cell(x, 1)->fg, DEFAULT);
        EXPECT_EQ(frame.cell(x, 1)->bg, BLUE);
    }
    EXPECT_EQ(frame.cell(6, 1)->fg, RED);  // not written by the text
    EXPECT_EQ(frame.cell(1, 2)->fg, RED);
    EXPECT_EQ(frame.cell(1, 2)->bg, BLUE);
}

// The result of write_line tells whether rows are left for another line, not whether this one was
// shown.
TEST(TextWriter, StopsOnceTheAreaIsFull) {
    Frame frame(5, 3);
    TextWriter writer(frame, frame.area());
    EXPECT_FALSE(writer.full());
    EXPECT_TRUE(writer.write_line("one"));
    EXPECT_EQ(writer.rows_used(), 1);
    // At 9 columns the line cannot fit in 5, so it wraps into two rows. The result is false
    // although all of it is visible, because the area is now full.
    EXPECT_FALSE(writer.write_line("two three"));  // takes the last two rows
    EXPECT_TRUE(writer.full());
    EXPECT_EQ(writer.rows_used(), 3);
    // Kept to prove that the refused lines below change nothing.
    const std::string before = frame.to_text();
    EXPECT_EQ(before, join({"one  ", "two  ", "three"}));
    // A log that never ends: every further line is refused and leaves the frame alone.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(writer.write_line("more text that will not show"));
    }
    EXPECT_EQ(frame.to_text(), before);
}

// Of a million characters, only the first 4 x 2 = 8 can be shown. The word is split row by row and
// ends with the area, without running past the frame.
TEST(TextWriter, AHugeLineStopsAtTheLastRow) {
    Frame frame(4, 2);
    TextWriter writer(frame, frame.area());
    const std::string huge(1'000'000, 'x');
    EXPECT_FALSE(writer.write_line(huge));
    EXPECT_EQ(frame.to_text(), join({"xxxx", "xxxx"}));
}

TEST(TextWriter, EmptyAreaIsFullAtOnce) {
    Frame frame(4, 2);
    // The area has a position and a width inside the frame but no rows, so the writer is full
    // before anything is written, and the first line is refused without touching row 0.
    TextWriter writer(frame, Rect{0, 0, 4, 0});
    EXPECT_TRUE(writer.full());
    EXPECT_FALSE(writer.write_line("abc"));
    EXPECT_EQ(frame.to_text(), join({"    ", "    "}));
}

}  // namespace
}  // namespace kelvorn::tui
