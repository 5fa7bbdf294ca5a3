/*
 * Draws the end screen into frames of many sizes and reads the cells back. The shared helper makes
 * a fresh frame per call, so a cell that the screen leaves alone still equals a default cell. The
 * tests cover where the box lies, which ending is told with which totals, how play time is
 * rounded, and what remains of the box on a terminal too small for it.
 */
#include "frontend/end_screen.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "screen_fixtures.hpp"
#include "tui/colour.hpp"

namespace kelvorn {
namespace {

using namespace screen_fixtures;
using namespace std::chrono_literals;

tui::Frame draw(const game::Game& game, std::uint16_t width, std::uint16_t height,
                std::chrono::nanoseconds play_time = 0ns) {
    tui::Frame frame(width, height);
    end_screen::draw_end_screen(frame, game, play_time);
    return frame;
}

// The inner rows of a box whose top-left corner is at (left, top).
std::string inner_row(const tui::Frame& frame, int left, int top, int row) {
    // The box is 40 columns wide, so 38 remain between its borders. Row 0 is the one just below
    // the top border, and trailing blanks are cut so that the expected text needs no padding.
    return rtrim(row_text(frame, left + 1, top + 1 + row, 38));
}

TEST(EndScreen, BoxPlacementAndFrame) {
    struct Case {
        std::uint16_t width, height;
        int left, top;
    };
    // The box is 40 by 20 and centred, with halves rounded down: (120 - 40) / 2 = 40 and (43 - 20)
    // / 2 = 11. A spare column or row, as at 41 by 21, therefore ends up right of or below the
    // box.
    const Case cases[] = {{120, 43, 40, 11}, {80, 24, 20, 2}, {41, 21, 0, 0}, {40, 20, 0, 0}};
    const game::Game game = room_game();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const tui::Frame frame = draw(game, c.width, c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inside = x >= c.left && x < c.left + 40 && y >= c.top && y < c.top + 20;
                if (inside) {
                    ASSERT_EQ(at(frame, x, y).bg, tui::BLACK) << x << "," << y;
                } else {
                    // Outside the box the whole cell must be untouched, not just its background.
                    ASSERT_EQ(at(frame, x, y), tui::Cell{}) << x << "," << y;
                }
            }
        }
        const int right = c.left + 39;
        const int bottom = c.top + 19;
        EXPECT_EQ(at(frame, c.left, c.top).symbol(), "\u256d");
        EXPECT_EQ(at(frame, right, c.top).symbol(), "\u256e");
        EXPECT_EQ(at(frame, c.left, bottom).symbol(), "\u2570");
        EXPECT_EQ(at(frame, right, bottom).symbol(), "\u256f");
        EXPECT_EQ(at(frame, c.left, c.top + 5).symbol(), "\u2502");
        EXPECT_EQ(at(frame, c.left, c.top).fg, tui::WHITE);
        // " Game ended " centred: 38 usable columns, 26 free, 13 before it.
        EXPECT_EQ(row_text(frame, c.left + 14, c.top, 12), " Game ended ");
        EXPECT_EQ(row_text(frame, c.left + 1, bottom, 18), "Press `q` to quit!");
        // The hint takes 18 columns after the corner, and the border line goes on right behind it.
        EXPECT_EQ(row_text(frame, c.left + 19, bottom, 1), "\u2500");
    }
}

TEST(EndScreen, EachEndingWithTheTotals) {
    struct Case {
        const char* name;
        std::int16_t life;
        bool on_exit;
        const char* first_row;
        const char* second_row;
    };
    // The text wraps at 38 columns: the quitting and dying lines fill them exactly, so the next
    // word moves down. The last case shows that a player without life has lost even on the exit.
    const Case cases[] = {
        {"quit", 30, false, "Quitting is for cowards! You'll better", "try again!"},
        {"died", 0, false, "Sorry, you died in the dungeon. Better", "luck next time!"},
        {"won", 12, true, "Congratulation! You mastered your way",
         "through the dungeon and won the game."},
        {"died on the exit", 0, true, "Sorry, you died in the dungeon. Better", "luck next time!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game game = room_game();
        game.player.life = c.life;
        game.player.experience = 47;
        game.player.gold = 1234;
        if (c.on_exit) {
            game.player.position = {3, 28, 10};
            game.levels[3].discover(game.player.position);
        }
        const tui::Frame frame = draw(game, 120, 43, 83'500ms);
        EXPECT_EQ(inner_row(frame, 40, 11, 0), c.first_row);
        EXPECT_EQ(inner_row(frame, 40, 11, 1), c.second_row);
        EXPECT_EQ(inner_row(frame, 40, 11, 2), "You gained 47 experience.");
        EXPECT_EQ(inner_row(frame, 40, 11, 3), "You collected 1234 gold.");
        EXPECT_EQ(inner_row(frame, 40, 11, 4), "You played 83 seconds.");
        // Each ending takes two rows and the totals three, so row 5 is the first one left empty.
        EXPECT_EQ(inner_row(frame, 40, 11, 5), "");
        // The box is black: text in the terminal's default colour would vanish on a light theme.
        EXPECT_EQ(unreadable_on_black(frame, frame.area()), std::vector<std::string>{});
        EXPECT_EQ(at(frame, 41, 12).fg, tui::WHITE);  // the ending's first letter
    }
}

TEST(EndScreen, SecondsAreRoundedDown) {
    struct Case {
        std::chrono::nanoseconds play_time;
        const char* text;
    };
    // Part seconds are dropped, never rounded up, and long times are not split into minutes or
    // hours: 30 hours are 30 * 3600 = 108000 seconds.
    const Case cases[] = {{59'900ms, "You played 59 seconds."},
                          {999ms, "You played 0 seconds."},
                          {0ns, "You played 0 seconds."},
                          {60s, "You played 60 seconds."},
                          {std::chrono::hours(30), "You played 108000 seconds."}};
    const game::Game game = room_game();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inner_row(draw(game, 120, 43, c.play_time), 40, 11, 4), c.text);
    }
}

TEST(EndScreen, QuittingAtOnceShowsZeroTotals) {
    const game::Game game = room_game();
    // The text itself breaks only between its sentences. Wrapping to the box's width happens when
    // it is drawn, so the first sentence is one line here but two on the screen.
    EXPECT_EQ(end_screen::end_text(game, 1500ms),
              "Quitting is for cowards! You'll better try again!\nYou gained 0 experience.\n"
              "You collected 0 gold.\nYou played 1 seconds.");
}

TEST(EndScreen, SmallerTerminalsClipTheBox) {
    const game::Game game = room_game();
    // At exactly 40 by 20 the box fills the frame from (0, 0), which makes this frame the
    // reference for the clipped ones.
    const tui::Frame whole = draw(game, 40, 20);
    struct Case {
        std::uint16_t width, height;
        int left, top;  // may be negative: the box starts left of or above the frame
    };
    // Negative halves are rounded down too, not towards zero: (39 - 40) / 2 gives -1 and (3 - 20)
    // / 2 gives -9. The 0 by 0 frame has no cells to compare, so it only checks that drawing gets
    // through.
    const Case cases[] = {{39, 19, -1, -1}, {30, 10, -5, -5}, {12, 30, -14, 5},
                          {1, 1, -20, -10}, {0, 0, -20, -10}, {200, 3, 80, -9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const tui::Frame frame = draw(game, c.width, c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Shifts a frame cell back into the box. With left = -5, column 0 shows box column
                // 5; a position off the box gives null, and the cell must then be a default one.
                const tui::Cell* expected = whole.cell(x - c.left, y - c.top);
                ASSERT_EQ(at(frame, x, y), expected ? *expected : tui::Cell{}) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace kelvorn
