/*
 * Checks how a position moves and compares, and how a level's flat layers are indexed. Moves are
 * tried on bare positions, while equality is tried through a level's lookup, with a monster and an
 * artifact put on the same spot. The last test fixes the order in which x and y address the flat
 * arrays, and what a new level holds.
 */
#include "rules/position.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "fixtures.hpp"
#include "rules/artifacts.hpp"
#include "rules/level.hpp"
#include "rules/monster.hpp"

namespace kelvorn {
namespace {

using position::Position;

TEST(PositionChange, FloorsAtZeroWrapsIn16BitsAndHasNoUpperClamp) {
    struct Case {
        const char* what;
        std::uint64_t x, y;
        std::int16_t dx, dy;
        std::uint64_t want_x, want_y;
    };
    const Case cases[] = {
        {"left of column 0 stays at 0", 0, 5, -1, 0, 0, 5},
        {"above row 0 stays at 0", 5, 0, 0, -1, 5, 0},
        {"overshooting to the left floors at 0", 1, 1, -3, -3, 0, 0},
        {"reaching exactly 0", 5, 5, -5, -5, 0, 0},
        {"ordinary step", 10, 10, 1, -1, 11, 9},
        {"no clamp at the far edge", 72, 42, 1, 1, 73, 43},
        {"zero offset changes nothing", 17, 23, 0, 0, 17, 23},
        {"only the low 16 bits count", 65536 + 3, 7, 1, 0, 4, 7},
        {"a 16-bit sum past 32767 reads negative", 32767, 7, 1, 0, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The sum is taken in 16 bits and then floored at 0: 65539 keeps only its low part 3, so a
        // step right gives 4, while 32767 + 1 wraps to -32768 and ends at 0.
        Position p{2, c.x, c.y};
        p.change(c.dx, c.dy);
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.y, c.want_y);
        EXPECT_EQ(p.level, 2U) << "the level is never touched";
    }
}

TEST(PositionEquality, ThingsStandOnACellOfTheirOwnLevelOnly) {
    // What stands on (5, 6) of the level with index 1: all three fields must agree.
    struct Case {
        const char* what;
        Position at;
        bool found;
    };
    const Case cases[] = {
        {"the same cell", {1, 5, 6}, true},
        {"another level", {0, 5, 6}, false},
        {"another column", {1, 6, 6}, false},
        {"another row", {1, 5, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new level per case, since the things of the matching case would otherwise still be
        // found at (5, 6).
        level::Level level = fixtures::rock(1);
        fixtures::fill(level, 4, 5, 7, 8);
        fixtures::discover_all(level);
        level.monsters.push_back(monster::create_monster_by_type(monster::MonsterType::Rat, c.at));
        level.artifacts.push_back(std::make_unique<artifacts::Potion>(c.at));
        const level::LevelElement element = level.get_element(5, 6);
        EXPECT_EQ(element.monster != nullptr, c.found);
        EXPECT_EQ(element.artifact != nullptr, c.found);
    }
}

TEST(Board, LayersAreColumnMajorAndStartAsUndiscoveredRock) {
    // A column holds 43 cells, so the index is x * 43 + y: 1 * 43 + 2 = 45, and the far corner
    // gives 72 * 43 + 42 = 3138, one below the count.
    EXPECT_EQ(level::cell_index(1, 2), 45U);
    EXPECT_EQ(level::cell_index(72, 42), 3138U);
    EXPECT_EQ(level::CELL_COUNT, 3139U);

    const level::Level fresh;
    for (std::size_t i = 0; i < level::CELL_COUNT; ++i) {
        ASSERT_EQ(fresh.cells[i], level::CellType::Wall) << i;
        ASSERT_EQ(fresh.discovered[i], 0) << i;
    }
}

}  // namespace
}  // namespace kelvorn
