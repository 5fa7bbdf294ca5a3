// The terminal draws in the colour mode it was given: RGB as the nearest xterm index in 256-colour
// mode, and the whole frame again when the mode changes.
#include <gtest/gtest.h>

#include <string>

#include "pty.hpp"
#include "tui/colour_mode.hpp"
#include "tui/encoder.hpp"
#include "tui/restore.hpp"
#include "tui/terminal.hpp"

namespace kelvorn::tui {
namespace {

using test_support::Pty;

// Each channel goes to its nearest cube level: 140 to 135, 34 and 0 to 0, which is index 16 + 36 *
// 2 = 88.
constexpr Colour WALL = Colour::rgb(140, 34, 0);

class TerminalColourTest : public ::testing::Test {
  protected:
    // Raw mode is on before a test builds its Terminal, and TearDown undoes it while the pty is
    // still open.
    void SetUp() override { enable_raw_mode(pty.slave()); }
    void TearDown() override { restore_terminal(); }

    // The same size as the `expected` frame below; otherwise the bytes of a full repaint would
    // differ.
    Pty pty{20, 4};
};

void draw_wall(Frame& frame) {
    frame.put(2, 1, "#", WALL, WALL);
}

TEST_F(TerminalColourTest, DrawsInTheModeItWasGivenAndRepaintsWhenItChanges) {
    Terminal terminal(pty.slave(), pty.slave());
    Frame expected(20, 4);
    draw_wall(expected);
    std::string indexed;
    encode_diff(nullptr, expected, indexed, ColourMode::Indexed256);
    std::string direct;
    encode_diff(nullptr, expected, direct, ColourMode::Direct);

    terminal.set_colour_mode(ColourMode::Indexed256);
    terminal.draw(draw_wall);
    const std::string first = pty.output();
    // Searched for rather than compared, because the first draw also hides the cursor ahead of the
    // frame.
    EXPECT_NE(first.find(indexed), std::string::npos) << testing::PrintToString(first);
    EXPECT_NE(first.find("38;5;88;48;5;88m#"), std::string::npos);
    EXPECT_EQ(first.find(";2;"), std::string::npos) << "no direct colour in 256-colour mode";

    terminal.draw(draw_wall);
    EXPECT_EQ(pty.output(), "") << "an unchanged frame writes nothing";

    terminal.set_colour_mode(ColourMode::Direct);
    terminal.draw(draw_wall);
    // The cursor is hidden by now, so this draw must be the repaint and nothing more.
    EXPECT_EQ(pty.output(), direct) << "a new mode repaints the whole frame";
}

}  // namespace
}  // namespace kelvorn::tui
