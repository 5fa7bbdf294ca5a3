/*
 * Draws hand-built levels into an in-memory frame and checks single cells for symbol, foreground,
 * background and bold. A typical test takes a game from room_game, edits a level, marks cells as
 * discovered, renders, and passes the cells that matter to expect_look. Discovery has to be set
 * before rendering, because an undiscovered cell shows only shade. Together the tests fix a
 * stacking order of map cell, artifact, monster and player, in which an artifact turns bold on and
 * a monster turns it off.
 */
#include "frontend/level_widget.hpp"

#include <gtest/gtest.h>

#include <string>

#include "screen_fixtures.hpp"
#include "tui/colour.hpp"

namespace kelvorn {
namespace {

using namespace screen_fixtures;
using level::CellType;
using monster::MonsterType;
using tui::Colour;

constexpr tui::Rect GRID_AREA{0, 0, 73, 43};

struct Look {
    std::string symbol;
    Colour fg;
    Colour bg;
    bool bold;
};

// The coordinates must lie inside the frame, because at() dereferences the cell pointer. The trace
// adds the cell's position to a failure, which would otherwise point only at the lines of this
// helper.
void expect_look(const tui::Frame& frame, int x, int y, const Look& look) {
    SCOPED_TRACE("cell (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    const tui::Cell& cell = at(frame, x, y);
    EXPECT_EQ(cell.symbol(), look.symbol);
    EXPECT_EQ(cell.fg, look.fg);
    EXPECT_EQ(cell.bg, look.bg);
    EXPECT_EQ(cell.bold, look.bold);
}

// Starts from a fresh frame each time, so no colour or bold from an earlier drawing reaches the
// cells under test.
tui::Frame render_grid(const game::Game& game) {
    tui::Frame frame(73, 43);
    level_widget::render(GRID_AREA, frame, game);
    return frame;
}

TEST(LevelWidget, EachCellTypeHasItsLook) {
    game::Game game = room_game();
    level::Level& level = game.levels[0];
    set_cell(level, 14, 6, CellType::Exit);
    set_cell(level, 15, 6, CellType::StairsDown);
    set_cell(level, 16, 6, CellType::StairsUp);
    level.discovered.fill(1);
    // Moves the player off (12, 10), where the 8 would hide the start symbol.
    game.player.position = {0, 20, 12};
    const tui::Frame frame = render_grid(game);

    // Spelled out instead of taken from level_widget::WALL_COLOUR, so a changed constant fails
    // here.
    const Colour wall = Colour::rgb(140, 34, 0);
    struct Case {
        int x, y;
        Look look;
    };
    // Rock has equal foreground and background, so its # shows as a solid block. The room covers
    // columns 10 to 30: (9, 10) is the rock just left of it and (11, 10) is floor beside the
    // start.
    const Case cases[] = {
        {12, 10, {"\u03b1", tui::WHITE, tui::BLACK, false}},  // Start
        {14, 6, {"\u03a9", tui::WHITE, tui::BLACK, false}},   // Exit
        {15, 6, {">", tui::WHITE, tui::BLACK, false}},
        {16, 6, {"<", tui::WHITE, tui::BLACK, false}},
        {0, 0, {"#", wall, wall, false}},
        {9, 10, {"#", wall, wall, false}},
        {72, 42, {"#", wall, wall, false}},
        {11, 10, {" ", wall, tui::BLACK, false}},  // Floor
        {20, 12, {"8", tui::LIGHT_RED, tui::BLACK, false}},
    };
    for (const Case& c : cases) {
        expect_look(frame, c.x, c.y, c.look);
    }
}

TEST(LevelWidget, UndiscoveredCellsHideWhatStandsOnThem) {
    game::Game game = room_game();  // only the cells around the start (12, 10) are seen
    level::Level& level = game.levels[0];
    add_monster(level, MonsterType::Orc, 20, 10);
    add_chest(level, 21, 10);
    const tui::Frame frame = render_grid(game);

    const Look shade{"\u2592", tui::GREY, tui::BLACK, false};
    expect_look(frame, 20, 10, shade);
    expect_look(frame, 21, 10, shade);
    expect_look(frame, 0, 0, shade);  // undiscovered rock is shaded too
    expect_look(frame, 13, 10, {" ", level_widget::WALL_COLOUR, tui::BLACK, false});
    expect_look(frame, 12, 10, {"8", tui::LIGHT_RED, tui::BLACK, false});

    // Only this flag changes between the two drawings, so the orc's appearance is due to it alone.
    // The first frame is a finished picture and does not follow the change.
    set_discovered(level, 20, 10, true);
    const tui::Frame seen = render_grid(game);
    expect_look(seen, 20, 10, {"O", tui::GREY, tui::BLACK, false});
}

TEST(LevelWidget, PrecedenceOnOneCell) {
    game::Game game = room_game();
    level::Level& level = game.levels[0];
    level.discovered.fill(1);
    game.player.position = {0, 25, 14};

    // Monster over artifact, and never bold.
    add_chest(level, 15, 8);
    add_monster(level, MonsterType::Rat, 15, 8);
    // The last monster listed on a cell wins.
    add_monster(level, MonsterType::Rat, 16, 8);
    add_monster(level, MonsterType::Spider, 16, 8);
    // The last artifact listed on a cell wins, bold.
    add_chest(level, 17, 8);
    add_potion(level, 17, 8, 5);
    // A dead monster still listed is still drawn.
    add_monster(level, MonsterType::Skeleton, 18, 8).life = 0;
    // A collected artifact still listed is still drawn.
    add_potion(level, 19, 8, 5).collected = true;
    // An artifact listed after a monster on the same cell still loses to it.
    add_monster(level, MonsterType::Snake, 20, 8);
    add_chest(level, 20, 8);

    const tui::Frame frame = render_grid(game);
    expect_look(frame, 15, 8, {"r", tui::WHITE, tui::BLACK, false});
    // Spider and snake both show as s; yellow here and white at (20, 8) tell them apart.
    expect_look(frame, 16, 8, {"s", tui::YELLOW, tui::BLACK, false});
    expect_look(frame, 17, 8, {"P", tui::GREEN, tui::BLACK, true});
    expect_look(frame, 18, 8, {"S", tui::GREY, tui::BLACK, false});
    expect_look(frame, 19, 8, {"P", tui::GREEN, tui::BLACK, true});
    expect_look(frame, 20, 8, {"s", tui::WHITE, tui::BLACK, false});
}

// The player keeps the bold state left by what lies beneath. A chest alone leaves bold on, while
// an orc over the chest has cleared it, so the fourth case expects plain text like the second.
TEST(LevelWidget, PlayerIsDrawnOverEverythingAndBoldOverAnArtifact) {
    struct Case {
        const char* name;
        bool monster;
        bool artifact;
        bool bold;
    };
    const Case cases[] = {
        {"bare floor", false, false, false},
        {"monster", true, false, false},
        {"artifact", false, true, true},
        {"monster and artifact", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Game game = room_game();
        level::Level& level = game.levels[0];
        if (c.artifact) {
            add_chest(level, 12, 10);
        }
        if (c.monster) {
            add_monster(level, MonsterType::Orc, 12, 10);
        }
        const tui::Frame frame = render_grid(game);
        expect_look(frame, 12, 10, {"8", tui::LIGHT_RED, tui::BLACK, c.bold});
    }
}

// Both levels are fully discovered and hold a monster at (15, 7), so an O rather than an r shows
// that level 2 was drawn. The first number of the position selects the level.
TEST(LevelWidget, DrawsTheLevelThePlayerIsOn) {
    game::Game game = room_game();
    game.levels[2].discovered.fill(1);
    add_monster(game.levels[2], MonsterType::Orc, 15, 7);
    add_monster(game.levels[0], MonsterType::Rat, 15, 7);
    game.levels[0].discovered.fill(1);
    game.player.position = {2, 12, 10};

    const tui::Frame frame = render_grid(game);
    expect_look(frame, 15, 7, {"O", tui::GREY, tui::BLACK, false});
    expect_look(frame, 12, 10, {"8", tui::LIGHT_RED, tui::BLACK, false});
    expect_look(frame, 28, 10, {">", tui::WHITE, tui::BLACK, false});
}

TEST(LevelWidget, AreaOffsetPlacesTheGridAndLeavesTheRestAlone) {
    game::Game game = room_game();
    game.levels[0].discovered.fill(1);

    // A frame whose cells carry a marker, so untouched cells can be told apart; one is bold.
    tui::Frame frame(90, 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 90; ++x) {
            frame.put(x, y, "x", tui::MAGENTA, tui::CYAN);
        }
    }
    frame.cell(5 + 11, 3 + 10)->bold = true;  // a floor cell: the map keeps the attribute

    // The area reaches the frame's far corner and is larger than the grid, whose last cell lands
    // on (5 + 72, 3 + 42) = (77, 45). Cells beyond that must keep the marker.
    level_widget::render(tui::Rect{5, 3, 85, 47}, frame, game);

    expect_look(frame, 5, 3, {"#", level_widget::WALL_COLOUR, level_widget::WALL_COLOUR, false});
    expect_look(frame, 5 + 72, 3 + 42,
                {"#", level_widget::WALL_COLOUR, level_widget::WALL_COLOUR, false});
    expect_look(frame, 5 + 12, 3 + 10, {"8", tui::LIGHT_RED, tui::BLACK, false});
    expect_look(frame, 5 + 11, 3 + 10, {" ", level_widget::WALL_COLOUR, tui::BLACK, true});
    // Left of and above the area, and past the 73 x 43 grid inside the area: untouched.
    for (const auto& [x, y] : {std::pair{4, 3}, {5, 2}, {5 + 73, 3}, {5, 3 + 43}, {89, 49}}) {
        expect_look(frame, x, y, {"x", tui::MAGENTA, tui::CYAN, false});
    }
}

// The areas are one smaller than the grid, one with an offset, an empty one, and one that runs
// past the frame: from (70, 40) only 10 x 5 cells are left in an 80 x 45 frame.
TEST(LevelWidget, SmallAreasClipTheGrid) {
    game::Game game = room_game();  // the player stands at (12, 10)
    game.levels[0].discovered.fill(1);
    add_monster(game.levels[0], MonsterType::Orc, 11, 9);
    for (const tui::Rect area : {tui::Rect{0, 0, 10, 10}, tui::Rect{2, 2, 12, 9},
                                 tui::Rect{0, 0, 0, 0}, tui::Rect{70, 40, 73, 43}}) {
        SCOPED_TRACE(std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                     std::to_string(area.width) + "x" + std::to_string(area.height));
        tui::Frame frame(80, 45);
        level_widget::render(area, frame, game);
        for (int y = 0; y < 45; ++y) {
            for (int x = 0; x < 80; ++x) {
                const bool inside = x >= area.x && y >= area.y && x < area.x + area.width &&
                                    y < area.y + area.height;
                if (!inside) {
                    ASSERT_EQ(at(frame, x, y), tui::Cell{}) << x << "," << y;
                }
            }
        }
    }
    tui::Frame frame(80, 45);
    // Twelve columns end at column 11, so the orc at (11, 9) is just inside and the player at
    // column 12 just outside. Searching the whole text also rules out an 8 drawn at some other
    // place.
    level_widget::render(tui::Rect{0, 0, 12, 11}, frame, game);
    EXPECT_EQ(at(frame, 11, 9).symbol(), "O");
    EXPECT_EQ(frame.to_text().find('8'), std::string::npos);
}

}  // namespace
}  // namespace kelvorn
