// The frame-to-SVG writer, on small hand-built frames: colours, escaping, runs of backgrounds and
// of text, bold, wide symbols and the cells whose symbol cannot be seen.
#include "svg_picture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kelvorn {
namespace {

using svg_picture::css_colour;
using svg_picture::escape_xml;
using svg_picture::to_svg;
using tui::Colour;

// The lines of `svg` that start with `prefix` (the writer puts one element on a line).
std::vector<std::string> lines_starting(const std::string& svg, const std::string& prefix) {
    // Collects matches in document order, so a comparison with an expected list checks order and
    // count as well as content. An empty list means no line matched.
    std::vector<std::string> found;
    std::istringstream stream(svg);
    std::string line;
    // getline drops the newline, so the expected elements in the tables below are written without
    // one.
    while (std::getline(stream, line)) {
        // With a start position of 0, rfind can match only at the very start of the line. The
        // prefix "<rect x=" therefore skips the full-size background, whose line starts "<rect
        // width=", and "<path" skips the path held inside a "<pattern" line.
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// DEFAULT is the one colour here that is checked both ways: it has no fixed value, so the flag
// picks #d0d0d0 for a symbol and #1c1c1c for a background.
TEST(SvgPicture, ColoursAsTheTerminalShowsThem) {
    struct Case {
        Colour colour;
        bool foreground;
        std::string expected;
    };
    // Each RGB channel must become two lower-case hex digits, padded with a zero: rgb(1, 2, 171)
    // gives 01, 02 and ab, hence #0102ab. The default background differs from BLACK, so an
    // explicit black stays visible on it.
    const Case cases[] = {
        {tui::DEFAULT, true, "#d0d0d0"},
        {tui::DEFAULT, false, "#1c1c1c"},
        {tui::BLACK, true, "#000000"},
        {tui::BLUE, false, "#0000ee"},
        {tui::GREY, true, "#e5e5e5"},
        {tui::DARK_GREY, true, "#7f7f7f"},
        {tui::LIGHT_RED, true, "#ff0000"},
        {tui::WHITE, false, "#ffffff"},
        {Colour::rgb(140, 34, 0), true, "#8c2200"},
        {Colour::rgb(0, 0, 0), false, "#000000"},
        {Colour::rgb(255, 255, 255), true, "#ffffff"},
        {Colour::rgb(1, 2, 171), false, "#0102ab"},
    };
    for (const Case& c : cases) {
        // Black and white each appear twice in the expected values, once from the palette and once
        // from rgb, so the trace names the colour and not a single row.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(css_colour(c.colour, c.foreground), c.expected);
    }
}

// Input counts as plain text, never as markup that is already escaped, so "&amp;" has its
// ampersand escaped again. Whatever is replaced becomes U+FFFD and the text around it stays.
TEST(SvgPicture, EscapesMarkupAndReplacesWhatXmlCannotHold) {
    struct Case {
        std::string name;
        std::string text;
        std::string expected;
    };
    // The NUL case passes a length of 3 because a plain literal would end at the NUL. The C1
    // literal is split because the "1" after \x9b would otherwise be read as another hex digit. A
    // cut-off sequence of two bytes gives one mark, while the three bytes of an encoded surrogate
    // give three. Tabs and newlines are replaced too, so escaped text cannot break a line of the
    // picture in two.
    const Case cases[] = {
        {"empty", "", ""},
        {"markup", "<&>\"'", "&lt;&amp;&gt;&quot;&apos;"},
        {"an element", "<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
        {"an entity stays text", "&amp;", "&amp;amp;"},
        {"letters and symbols kept", "Adventurer \u03b1\u03a9\u2592\u256d\u754c",
         "Adventurer \u03b1\u03a9\u2592\u256d\u754c"},
        {"combining mark kept", "e\u0301", "e\u0301"},
        {"escape sequence", "a\x1b[31mb", "a\ufffd[31mb"},
        {"tab and newline", "a\tb\nc\r", "a\ufffdb\ufffdc\ufffd"},
        {"nul", std::string("a\0b", 3), "a\ufffdb"},
        {"delete", "a\x7f", "a\ufffd"},
        {"C1 control",
         "a\xc2\x9b"
         "1m",
         "a\ufffd1m"},
        {"line separator", "a\u2028b\u2029", "a\ufffdb\ufffd"},
        {"noncharacters", "\xef\xbf\xbe\xef\xbf\xbf", "\ufffd\ufffd"},
        {"invalid byte", "a\xff<", "a\ufffd&lt;"},
        {"truncated sequence", "\xe2\x96", "\ufffd"},
        {"surrogate, one mark per byte", "\xed\xa0\x80", "\ufffd\ufffd\ufffd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(escape_xml(c.text), c.expected);
    }
}

TEST(SvgPicture, DocumentSizeAndTitle) {
    // A cell is 9 wide and 18 high, so 3 columns by 2 rows give 27 by 36.
    const tui::Frame frame(3, 2);
    const std::string svg = to_svg(frame, "<Adventurer & co>\x1b]0;x\x07");
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"27\" height=\"36\" "
                        "viewBox=\"0 0 27 36\"",
                        0),
              0U)
        << svg;
    // The title goes through the same escaping as cell text: the markup becomes entities, and the
    // escape and bell characters each become U+FFFD.
    EXPECT_NE(svg.find("<title>&lt;Adventurer &amp; co&gt;\ufffd]0;x\ufffd</title>\n"),
              std::string::npos)
        << svg;
    // This background is sized in percent and has no x attribute, which keeps it out of the "<rect
    // x=" search below.
    EXPECT_NE(svg.find("<rect width=\"100%\" height=\"100%\" fill=\"#1c1c1c\"/>\n"),
              std::string::npos);
    // The last 7 characters are the six of the closing tag and the final newline.
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    // A blank frame in default colours has nothing on its background.
    EXPECT_TRUE(lines_starting(svg, "<rect x=").empty());
    // The cells of a new frame are blank, and blanks alone must not produce a text element.
    EXPECT_TRUE(lines_starting(svg, "<text").empty());
    EXPECT_TRUE(lines_starting(svg, "<path").empty());
    EXPECT_TRUE(lines_starting(svg, "<pattern").empty());
    EXPECT_EQ(to_svg(frame, "t"), to_svg(frame, "t")) << "the same frame gives the same bytes";
}

TEST(SvgPicture, BackgroundRunsAndTextRuns) {
    // A colour outside the palette, captured by value in the cases that use it as both symbol and
    // background colour.
    const Colour wall = Colour::rgb(140, 34, 0);
    struct Case {
        std::string name;
        std::function<void(tui::Frame&)> draw;  // into a 6 x 2 frame
        std::vector<std::string> rects;         // in order, without the picture's background
        std::vector<std::string> texts;
    };
    // Positions follow from the cell size: column c starts at x = 9c, row r has its rectangle at y
    // = 18r and its text at y = 18r + 14. Widths and textLength are 9 per column.
    const Case cases[] = {
        {"default colours: text only",
         [](tui::Frame& f) {
             // Both cells have the default background, which the picture's own background already
             // shows, so no rectangle is expected.
             f.put(0, 0, "a", tui::DEFAULT, tui::DEFAULT);
             f.put(1, 0, "b", tui::DEFAULT, tui::DEFAULT);
         },
         {},
         {R"(<text x="0" y="14" textLength="18" fill="#d0d0d0">ab</text>)"}},
        {"markup in cells is escaped",
         [](tui::Frame& f) {
             // Row 1 puts the text at 18 + 14 = 32. The length is 5 columns of 9 = 45, counted
             // before escaping, however long the entities are.
             f.put(0, 1, "<", tui::WHITE, tui::DEFAULT);
             f.put(1, 1, "&", tui::WHITE, tui::DEFAULT);
             f.put(2, 1, ">", tui::WHITE, tui::DEFAULT);
             f.put(3, 1, "\"", tui::WHITE, tui::DEFAULT);
             f.put(4, 1, "'", tui::WHITE, tui::DEFAULT);
         },
         {},
         {R"(<text x="0" y="32" textLength="45" fill="#ffffff">&lt;&amp;&gt;&quot;&apos;</text>)"}},
        {"a palette background run is one rectangle",
         [](tui::Frame& f) {
             // Columns 1 to 3 share one colour, giving x = 9 and width 27. Green in column 4
             // starts a new rectangle at 36.
             for (int x = 1; x < 4; ++x) {
                 f.put(x, 0, " ", tui::DEFAULT, tui::BLUE);
             }
             f.put(4, 0, " ", tui::DEFAULT, tui::GREEN);
         },
         {R"(<rect x="9" y="0" width="27" height="18" fill="#0000ee"/>)",
          R"(<rect x="36" y="0" width="9" height="18" fill="#00cd00"/>)"},
         {}},
        {"rows are separate runs",
         [](tui::Frame& f) {
             // The last cell of row 0 and the first of row 1 have the same colour and follow each
             // other in reading order, yet a run must end with its row.
             f.put(5, 0, " ", tui::DEFAULT, tui::BLACK);
             f.put(0, 1, " ", tui::DEFAULT, tui::BLACK);
         },
         {R"(<rect x="45" y="0" width="9" height="18" fill="#000000"/>)",
          R"(<rect x="0" y="18" width="9" height="18" fill="#000000"/>)"},
         {}},
        {"bold and colour split text runs",
         [](tui::Frame& f) {
             f.put(0, 0, "C", tui::YELLOW, tui::BLACK);
             // Bold is set on the cell because put is given only a symbol and two colours. The
             // pointer is used unchecked, as the position lies inside the 6 x 2 frame.
             f.cell(0, 0)->bold = true;
             // Same colours as its neighbour, so only the missing bold splits the text here. The
             // backgrounds still join into one rectangle of 4 x 9 = 36.
             f.put(1, 0, "r", tui::YELLOW, tui::BLACK);
             f.put(2, 0, "8", tui::LIGHT_RED, tui::BLACK);
             f.put(3, 0, "C", tui::YELLOW, tui::BLACK);
             f.cell(3, 0)->bold = true;
         },
         {R"(<rect x="0" y="0" width="36" height="18" fill="#000000"/>)"},
         {R"(<text x="0" y="14" textLength="9" fill="#cdcd00" font-weight="bold">C</text>)",
          R"(<text x="9" y="14" textLength="9" fill="#cdcd00">r</text>)",
          R"(<text x="18" y="14" textLength="9" fill="#ff0000">8</text>)",
          R"(<text x="27" y="14" textLength="9" fill="#cdcd00" font-weight="bold">C</text>)"}},
        {"spaces and unseen symbols inside a run stay as spaces",
         [wall](tui::Frame& f) {
             f.put(0, 0, "a", wall, tui::BLACK);
             f.put(1, 0, " ", wall, tui::BLACK);
             // Symbol and background are the same colour, so the "#" would be invisible. It
             // becomes a space, which keeps "b" in its column: "a  b" spans 4 columns, length 36.
             // The background still splits into three rectangles.
             f.put(2, 0, "#", wall, wall);
             f.put(3, 0, "b", wall, tui::BLACK);
         },
         {R"(<rect x="0" y="0" width="18" height="18" fill="#000000"/>)",
          R"(<rect x="18" y="0" width="9" height="18" fill="#8c2200"/>)",
          R"(<rect x="27" y="0" width="9" height="18" fill="#000000"/>)"},
         {R"(<text x="0" y="14" textLength="36" fill="#8c2200">a  b</text>)"}},
        {"a symbol in its background's colour is not drawn",
         [wall](tui::Frame& f) {
             // With no visible symbol before them, these two cells give no text at all, and the
             // text run begins at column 2, x = 18.
             f.put(0, 0, "#", wall, wall);
             f.put(1, 0, "#", wall, wall);
             f.put(2, 0, "x", tui::BLACK, tui::DEFAULT);  // black is not the default background
         },
         {R"(<rect x="0" y="0" width="18" height="18" fill="#8c2200"/>)"},
         {R"(<text x="18" y="14" textLength="9" fill="#000000">x</text>)"}},
        {"multi-byte symbols",
         [](tui::Frame& f) {
             f.put(0, 0, "\u03b1", tui::WHITE, tui::BLACK);
             f.put(1, 0, "\u03a9", tui::WHITE, tui::BLACK);
             f.put(2, 0, "\u2591", tui::WHITE, tui::BLACK);
             // A letter and its combining mark share one cell, so the run is 4 columns long (36)
             // although it holds five code points.
             f.put(3, 0, "e\u0301", tui::WHITE, tui::BLACK);
         },
         {R"(<rect x="0" y="0" width="36" height="18" fill="#000000"/>)"},
         {"<text x=\"0\" y=\"14\" textLength=\"36\" "
          "fill=\"#ffffff\">\u03b1\u03a9\u2591e\u0301</text>"}},
        {"a wide symbol covers the blank cell after it, background and all",
         [](tui::Frame& f) {
             // Nothing is put in column 1, yet the rectangle covers columns 0 to 2 (27) without a
             // gap, and the text has two symbols over the same 27.
             f.put(0, 0, "\u754c", tui::WHITE, tui::BLUE);
             f.put(2, 0, "b", tui::WHITE, tui::BLUE);
         },
         {R"(<rect x="0" y="0" width="27" height="18" fill="#0000ee"/>)"},
         {"<text x=\"0\" y=\"14\" textLength=\"27\" fill=\"#ffffff\">\u754cb</text>"}},
        {"a wide symbol with no room shows as U+FFFD in one column",
         [](tui::Frame& f) {
             // This symbol needs column 1 as well, but "b" is written there next. The one put in
             // column 5 has no column after it at all. Both shrink to one column, so the text
             // still spans 6 x 9 = 54.
             f.put(0, 0, "\u754c", tui::WHITE, tui::DEFAULT);
             f.put(1, 0, "b", tui::WHITE, tui::DEFAULT);
             f.put(5, 0, "\u754c", tui::WHITE, tui::DEFAULT);
         },
         {},
         {"<text x=\"0\" y=\"14\" textLength=\"54\" fill=\"#ffffff\">\ufffdb   \ufffd</text>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case paints a fresh frame, so no cell is left over from the case before.
        tui::Frame frame(6, 2);
        c.draw(frame);
        const std::string svg = to_svg(frame, "case");
        EXPECT_EQ(lines_starting(svg, "<rect x="), c.rects) << svg;
        EXPECT_EQ(lines_starting(svg, "<text"), c.texts) << svg;
    }
}

TEST(SvgPicture, ShadesAndBoxLinesAreShapes) {
    struct Case {
        std::string name;
        std::function<void(tui::Frame&)> draw;  // into a 6 x 2 frame
        std::vector<std::string> patterns;      // one per colour shaded in, in colour order
        std::vector<std::string> shapes;        // shaded rectangles and line paths, in order
    };
    // Patterns are named after their colour and defined once: the two grey rectangles in the first
    // case share shade-e5e5e5. The fills use the raw-string delimiter svg because url(...)
    // followed by a quote would end a plain raw string early.
    const Case cases[] = {
        {"a run of shades is one rectangle, each colour a pattern",
         [](tui::Frame& f) {
             for (int x = 0; x < 3; ++x) {
                 f.put(x, 0, "\u2592", tui::GREY, tui::BLACK);
             }
             f.put(3, 0, "\u2592", tui::WHITE, tui::BLACK);
             // Column 4 is left blank, so this shade cannot join the first grey run and gets its
             // own rectangle at 5 x 9 = 45.
             f.put(5, 0, "\u2592", tui::GREY, tui::BLACK);
         },
         {R"(<pattern id="shade-e5e5e5" width="2" height="2" patternUnits="userSpaceOnUse">)"
          R"(<path d="M0 0h1v1h-1zM1 1h1v1h-1z" fill="#e5e5e5"/></pattern>)",
          R"(<pattern id="shade-ffffff" width="2" height="2" patternUnits="userSpaceOnUse">)"
          R"(<path d="M0 0h1v1h-1zM1 1h1v1h-1z" fill="#ffffff"/></pattern>)"},
         {R"svg(<rect x="0" y="0" width="27" height="18" fill="url(#shade-e5e5e5)"/>)svg",
          R"svg(<rect x="27" y="0" width="9" height="18" fill="url(#shade-ffffff)"/>)svg",
          R"svg(<rect x="45" y="0" width="9" height="18" fill="url(#shade-e5e5e5)"/>)svg"}},
        {"a shade in its background's colour is not drawn",
         [](tui::Frame& f) { f.put(0, 0, "\u2592", tui::GREY, tui::GREY); },
         {},
         {}},
        {"rounded corners and a line: one path per run of one colour",
         [](tui::Frame& f) {
             // Lines meet at the middle of a cell side: 4.5 across and 9.5 down. This corner
             // curves from (9, 9.5), its right side, to (4.5, 18), its bottom, where the corner
             // below it begins.
             f.put(0, 0, "\u256d", tui::WHITE, tui::BLACK);
             f.put(1, 0, "\u2500", tui::WHITE, tui::BLACK);
             f.put(2, 0, "\u256e", tui::WHITE, tui::BLACK);
             // Only the colour changes here, which is enough to start a second path.
             f.put(3, 0, "\u2500", tui::BLUE, tui::BLACK);
             f.put(0, 1, "\u2570", tui::WHITE, tui::BLACK);
             // Column 1 of this row is blank, so the two lower corners are separate paths although
             // their colour is the same.
             f.put(2, 1, "\u256f", tui::WHITE, tui::BLACK);
         },
         {},
         {R"(<path d="M9 9.5Q4.5 9.5 4.5 18M9 9.5H18M18 9.5Q22.5 9.5 22.5 18" stroke="#ffffff"/>)",
          R"(<path d="M27 9.5H36" stroke="#0000ee"/>)",
          R"(<path d="M9 27.5Q4.5 27.5 4.5 18" stroke="#ffffff"/>)",
          R"(<path d="M18 27.5Q22.5 27.5 22.5 18" stroke="#ffffff"/>)"}},
        {"square corners, sides and crossings reach the sides they name",
         [](tui::Frame& f) {
             f.put(0, 1, "\u2502", tui::WHITE, tui::BLACK);
             f.put(1, 1, "\u253c", tui::WHITE, tui::BLACK);
             // The centre of this cell is (22.5, 27.5). Its arms start half a pixel before that,
             // at x = 22 and y = 27, so that they overlap and fill the corner. The corner in
             // column 3 does the same by running on to 32 and 28.
             f.put(2, 1, "\u250c", tui::WHITE, tui::BLACK);
             f.put(3, 1, "\u2518", tui::WHITE, tui::BLACK);
         },
         {},
         {R"(<path d="M4.5 18V36M9 27.5H18M13.5 18V36M22 27.5H27M22.5 27V36M27 27.5H32)"
          R"(M31.5 18V28" stroke="#ffffff"/>)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tui::Frame frame(6, 2);
        c.draw(frame);
        const std::string svg = to_svg(frame, "case");
        EXPECT_EQ(lines_starting(svg, "<pattern"), c.patterns) << svg;
        std::vector<std::string> shapes = lines_starting(svg, "<rect x=");
        // Plain background rectangles are dropped and only pattern-filled ones kept, so the cases
        // need not list the black backgrounds they paint.
        std::erase_if(shapes, [](const std::string& line) {
            return line.find("url(#") == std::string::npos;
        });
        const std::vector<std::string> paths = lines_starting(svg, "<path");
        // Paths are added after all rectangles, so the expected lists follow that order and say
        // nothing about how the two kinds mix in the document.
        shapes.insert(shapes.end(), paths.begin(), paths.end());
        EXPECT_EQ(shapes, c.shapes) << svg;
        EXPECT_TRUE(lines_starting(svg, "<text").empty()) << "nothing is drawn twice";
    }
}

}  // namespace
}  // namespace kelvorn
