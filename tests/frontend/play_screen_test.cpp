/*
 * Draws the whole play screen into in-memory frames of various sizes and reads text and colours
 * back by position. The screen is a block of 120 x 43 cells centred on green, with a 73-column map
 * on the left and 47 columns of panels on the right: status on top, messages from row 22 down. A
 * frame too small for the block gets a boxed notice instead. The positions in the tests follow
 * from this layout: the panels start at column 73 in a 120 x 43 frame and at 5 + 73 = 78 in a 130
 * x 50 one.
 */
#include "frontend/play_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_fixtures.hpp"
#include "tui/colour.hpp"

namespace kelvorn {
namespace {

using namespace screen_fixtures;

tui::Frame draw(const game::Game& game, std::uint16_t width, std::uint16_t height) {
    tui::Frame frame(width, height);
    play_screen::draw_play_screen(frame, game);
    return frame;
}

TEST(PlayScreen, IsCentredWithGreenOnlyOutsideIt) {
    struct Case {
        std::uint16_t width, height;
        int left, top;
    };
    // Half of the spare space goes to the left and top, rounded down: 130 x 50 gives (130 - 120) /
    // 2 = 5 and (50 - 43) / 2 = 3. With 121 x 44 both are 0, and the odd column and row stay green
    // at the right and bottom.
    const Case cases[] = {{120, 43, 0, 0}, {121, 44, 0, 0}, {130, 50, 5, 3}, {200, 60, 40, 8}};
    const game::Game game = room_game();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const tui::Frame frame = draw(game, c.width, c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inside = x >= c.left && x < c.left + 120 && y >= c.top && y < c.top + 43;
                // Comparing the two truth values checks both directions at once: green everywhere
                // outside the block and nowhere inside it.
                ASSERT_EQ(at(frame, x, y).bg == tui::GREEN, !inside) << x << "," << y;
            }
        }
        // The map's top-left cell is grid cell (0, 0): undiscovered rock.
        EXPECT_EQ(at(frame, c.left, c.top).symbol(), "\u2592");
        // The player stands on the first level's start, (12, 10).
        EXPECT_EQ(at(frame, c.left + 12, c.top + 10).symbol(), "8");
        // The panels: blue, side line on top, at column left + 73.
        const int panels = c.left + 73;
        EXPECT_EQ(at(frame, panels, c.top).symbol(), "\u2500");
        EXPECT_EQ(at(frame, panels, c.top).fg, tui::WHITE);
        EXPECT_EQ(at(frame, panels, c.top + 1).bg, tui::BLUE);
        EXPECT_EQ(at(frame, panels, c.top + 22).symbol(), "\u2500");
        EXPECT_EQ(at(frame, panels + 46, c.top + 42).bg, tui::BLUE);
    }
}

TEST(PlayScreen, StatusPanelShowsNameAndValues) {
    game::Game game = room_game("Ada Lovelace");
    game.player.life = 17;
    game.player.experience = 25;
    game.player.gold = 130;
    // Levels count from 0 in the game but from 1 on the panel, so index 1 shows as level 2.
    game.player.position = {1, 12, 10};
    game.player.inventory.push_back(potion_worth(5));
    game.player.inventory.push_back(potion_worth(6));
    const tui::Frame frame = draw(game, 130, 50);  // left 5, top 3

    // " Ada Lovelace " centred on the 47 columns: 47 - 14 = 33 free, 16 before it.
    EXPECT_EQ(row_text(frame, 78 + 16, 3, 14), " Ada Lovelace ");
    EXPECT_EQ(row_text(frame, 78 + 15, 3, 1), "\u2500");
    // The title takes columns 16 to 29 of the panel, so the line has to resume at 30.
    EXPECT_EQ(row_text(frame, 78 + 30, 3, 1), "\u2500");

    const char* expected[] = {"Health: 17 of 30", "Exp: 25", "Gold: 130", "Level: 2 of 4",
                              "Inventory used: 2 of 2"};
    // Row 3 holds the panel's top line, so the five values fill rows 4 to 8 and row 9 is the first
    // empty one.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rtrim(row_text(frame, 78, 4 + i, 47)), expected[i]);
    }
    EXPECT_EQ(rtrim(row_text(frame, 78, 9, 47)), "");
    // Text cells keep the panel's background and take the default foreground.
    EXPECT_EQ(at(frame, 78, 4).bg, tui::BLUE);
    EXPECT_EQ(at(frame, 78, 4).fg, tui::DEFAULT);
    EXPECT_FALSE(at(frame, 78, 4).bold);
}

TEST(PlayScreen, FirstScreenOfANewGame) {
    const game::Game game = room_game("Unknown");
    const tui::Frame frame = draw(game, 120, 43);
    EXPECT_NE(row_text(frame, 73, 0, 47).find(" Unknown "), std::string::npos);
    EXPECT_EQ(rtrim(row_text(frame, 73, 1, 47)), "Health: 30 of 30");
    EXPECT_EQ(rtrim(row_text(frame, 73, 4, 47)), "Level: 1 of 4");
    EXPECT_EQ(rtrim(row_text(frame, 73, 5, 47)), "Inventory used: 0 of 2");
}

TEST(PlayScreen, NegativeLifeShowsItsSign) {
    game::Game game = room_game();
    // Life is shown as it stands, not raised to zero.
    game.player.life = -3;
    const tui::Frame frame = draw(game, 120, 43);
    EXPECT_EQ(rtrim(row_text(frame, 73, 1, 47)), "Health: -3 of 30");
}

TEST(PlayScreen, SizeNoticeOnSmallTerminals) {
    const game::Game game = room_game();
    // The first size is one column too narrow, the second one row too low, and the others are too
    // small both ways. At 40 columns, 38 remain between the sides, enough for the 36-character
    // notice on one row.
    for (const auto& [width, height] :
         {std::pair<std::uint16_t, std::uint16_t>{119, 60}, {200, 42}, {100, 30}, {40, 5}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const tui::Frame frame = draw(game, width, height);
        EXPECT_EQ(row_text(frame, 0, 0, 5), "\u256dInfo");
        EXPECT_EQ(row_text(frame, width - 1, 0, 1), "\u256e");
        EXPECT_EQ(row_text(frame, 0, height - 1, 1), "\u2570");
        EXPECT_EQ(row_text(frame, width - 1, height - 1, 1), "\u256f");
        EXPECT_EQ(rtrim(row_text(frame, 1, 1, width - 2)), "Terminal needs to be at leas 120x43!");
        EXPECT_EQ(at(frame, 0, 0).fg, tui::WHITE);
        // Readable on a light theme: the text is white like the sides, not the default colour.
        EXPECT_EQ(unreadable_on_black(frame, frame.area()), std::vector<std::string>{});
        EXPECT_EQ(at(frame, 1, 1).fg, tui::WHITE);
        // A black box over the whole frame: no green left, no map, no panels.
        const std::string text = frame.to_text();
        // The notice has no 8 of its own, so finding one would mean that the player was drawn.
        EXPECT_EQ(text.find('8'), std::string::npos);
        EXPECT_EQ(text.find("Health"), std::string::npos);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(at(frame, x, y).bg, tui::BLACK) << x << "," << y;
            }
        }
    }
}

TEST(PlayScreen, EmptyMessageLogShowsOnlyThePanel) {
    const game::Game game = room_game();
    const tui::Frame frame = draw(game, 120, 43);
    const std::string top = row_text(frame, 73, 22, 47);
    EXPECT_NE(top.find(" messages "), std::string::npos);
    EXPECT_EQ(row_text(frame, 73 + 18, 22, 10), " messages ");  // (47 - 10) / 2 = 18
    // Row 22 carries the title, which leaves the twenty rows from 23 to 42 for messages.
    for (int y = 23; y < 43; ++y) {
        EXPECT_EQ(rtrim(row_text(frame, 73, y, 47)), "") << y;
        EXPECT_EQ(at(frame, 100, y).bg, tui::BLUE);
    }
}

TEST(PlayScreen, MessagesNewestFirstAndCutAtTheBottom) {
    game::Game game = room_game();
    for (int i = 0; i < 100; ++i) {
        game.messages.push_front("message " + std::to_string(i));
    }
    const tui::Frame frame = draw(game, 120, 43);
    // Message 99 was pushed last and sits on row 23; row 42 shows message 80, and the older ones
    // are cut off.
    for (int row = 0; row < 20; ++row) {
        EXPECT_EQ(rtrim(row_text(frame, 73, 23 + row, 47)),
                  "> message " + std::to_string(99 - row));
    }
}

TEST(PlayScreen, LongMessageWrapsWithoutAnotherPrefix) {
    game::Game game = room_game();
    game.messages.push_front("older line");
    game.messages.push_front(
        "this message is much longer than the panel is wide so it has to wrap onto a second row");
    const tui::Frame frame = draw(game, 120, 43);
    const std::string first = rtrim(row_text(frame, 73, 23, 47));
    const std::string second = rtrim(row_text(frame, 73, 24, 47));
    // With its prefix this row is exactly 47 characters long and fills the panel. The space at the
    // break is dropped, so the next row starts with a word.
    EXPECT_EQ(first, "> this message is much longer than the panel is");
    EXPECT_EQ(second, "wide so it has to wrap onto a second row");
    EXPECT_EQ(rtrim(row_text(frame, 73, 25, 47)), "> older line");
}

TEST(PlayScreen, AHugeLogDrawsLikeItsNewestMessages) {
    game::Game small = room_game();
    game::Game huge = room_game();
    for (int i = 0; i < 20000; ++i) {
        huge.messages.push_front("line " + std::to_string(i));
    }
    for (int i = 20000 - 30; i < 20000; ++i) {
        small.messages.push_front("line " + std::to_string(i));
    }
    const tui::Frame a = draw(small, 120, 43);
    const tui::Frame b = draw(huge, 120, 43);
    EXPECT_EQ(a.to_text(), b.to_text());
}

// A name from the account may hold emoji, bidi isolates and other invisible characters: the
// title takes the columns the terminal gives it, so the panel's sides stay where they are.
TEST(PlayScreen, ANameWithEmojiOrIsolatesKeepsThePanelInPlace) {
    struct Case {
        const char* name;
        std::string player_name;
        int first;  // column of the title's first cell (the panels start at 73, 47 wide)
        int cells;  // columns the title takes
        std::string title;
    };
    // Centring counts columns, not characters: " Ann " takes 5, so (47 - 5) / 2 = 21 go before it;
    // a two-column emoji makes it 7, so 20 do. The expected titles have an extra space after each
    // wide emoji, because row_text also reads the blank cell it covers.
    const Case cases[] = {
        {"isolates", "\u2066Ann\u2069", 73 + 21, 5, " Ann "},
        {"zero-width space and Arabic letter mark", "A\u200Bn\u061Cn", 73 + 21, 5, " Ann "},
        {"emoji of Unicode 11", "Ann\U0001F970", 73 + 20, 7, " Ann\U0001F970  "},
        {"emoji with a joiner", "\U0001F468\u200D\U0001F469", 73 + 20, 6,
         " \U0001F468 \U0001F469  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tui::Frame frame = draw(room_game(c.player_name), 120, 43);
        EXPECT_EQ(row_text(frame, c.first, 0, c.cells), c.title);
        // A wrongly counted title width would break the line on one of its two sides.
        EXPECT_EQ(row_text(frame, c.first + c.cells, 0, 1), "\u2500");
        EXPECT_EQ(row_text(frame, c.first - 1, 0, 1), "\u2500");
        EXPECT_EQ(wide_cells_without_cover(frame), std::vector<std::string>{});
        const std::string text = frame.to_text();
        for (const char* invisible : {"\u2066", "\u2069", "\u200B", "\u061C", "\u200D"}) {
            EXPECT_EQ(text.find(invisible), std::string::npos) << invisible;
        }
    }
}

TEST(PlayScreen, OutsideTextNeverReachesTheFrameRaw) {
    // A hex escape takes in all the hex digits that follow it, so the next character after \x07 or
    // \x1b must not be one.
    game::Game game = room_game("evil\x1b]0;title\x07name");
    game.messages.push_front("bell\x07 and escape \x1b[2J here");
    const tui::Frame frame = draw(game, 120, 43);
    const std::string text = frame.to_text();
    // Only the control characters themselves are ruled out; what takes their place is left open
    // here.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
}

}  // namespace
}  // namespace kelvorn
