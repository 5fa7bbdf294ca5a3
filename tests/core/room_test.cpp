// Rooms and corridors: the shape of a fresh room, drawing rooms into their slots, and
// the corridor shapes with their bends.
#include "dungeon/room.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "rules/level.hpp"
#include "rules/random.hpp"

#include "room_fixtures.hpp"

namespace kelvorn {
namespace {

using level::CellGrid;
using level::CellType;
using room::Connection;
using room::Room;
using room::RoomType;

using Cell = std::pair<std::uint64_t, std::uint64_t>;

// A uniform background for the drawing tests. Choosing a type the drawing should not leave behind
// makes the written cells stand out, for example a floor grid when walls are expected.
CellGrid filled(CellType type) {
    CellGrid cells;
    cells.fill(type);
    return cells;
}

// Scans the whole board, so comparing the result with an expected set catches stray cells anywhere
// as well as missing ones.
std::set<Cell> cells_of(const CellGrid& cells, CellType type) {
    std::set<Cell> found;
    for (std::uint64_t x = 0; x < level::LEVEL_WIDTH; ++x) {
        for (std::uint64_t y = 0; y < level::LEVEL_HEIGHT; ++y) {
            if (cells[level::cell_index(x, y)] == type) {
                found.insert({x, y});
            }
        }
    }
    return found;
}

// Both ends are included, so 13 to 18 adds six cells. The smaller row must come first: with the
// ends swapped the loop adds nothing.
void add_column(std::set<Cell>& cells, std::uint64_t x, std::uint64_t y_from, std::uint64_t y_to) {
    for (std::uint64_t y = y_from; y <= y_to; ++y) {
        cells.insert({x, y});
    }
}

// The fixed coordinate comes first here too, so the row is passed before the columns. The ends are
// inclusive and must be in ascending order.
void add_row(std::set<Cell>& cells, std::uint64_t y, std::uint64_t x_from, std::uint64_t x_to) {
    for (std::uint64_t x = x_from; x <= x_to; ++x) {
        cells.insert({x, y});
    }
}

// The next raw value tells whether two generators are still in step.
bool same_state(random::Rng a, random::Rng b) {
    // Both generators are taken by value, so these draws leave the caller's own ones where they
    // were. The wide range makes it very unlikely that generators out of step agree by chance.
    const std::uint64_t next_of_a = a.uniform_below(1'000'000'007);
    return next_of_a == b.uniform_below(1'000'000'007);
}

// Checks the bounds for each seed, then compares the collected sizes and feature steps with the
// full list of allowed ones. The bounds alone would also pass for a generator that made the same
// room every time.
TEST(RoomNew, KeepsItsShapeInsideTheSlotOverManySeeds) {
    std::set<std::uint64_t> widths;
    std::set<std::uint64_t> heights;
    std::set<std::pair<std::uint64_t, std::uint64_t>> column_steps;  // (width, step)
    std::set<std::pair<std::uint64_t, std::uint64_t>> row_steps;     // (height, step)
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
        SCOPED_TRACE(seed);
        random::Rng rng(seed);
        const Room room(rng);
        ASSERT_GE(room.width, 4U);
        ASSERT_LE(room.width, 8U);
        ASSERT_GE(room.height, 4U);
        ASSERT_LE(room.height, 5U);
        // A slot is nine columns by six rows, and its last column and row stay wall. That leaves 8
        // by 5 cells for the floor, offset included.
        ASSERT_LE(room.offset_x + room.width, 8U);
        ASSERT_LE(room.offset_y + room.height, 5U);
        // The feature keeps one floor cell between itself and the room's edge on each side. With
        // width 4 and offset 2 the floor covers columns 2 to 5, so the feature may be in column 3
        // or 4.
        ASSERT_GE(room.feature_x, room.offset_x + 1);
        ASSERT_LE(room.feature_x, room.offset_x + room.width - 2);
        ASSERT_GE(room.feature_y, room.offset_y + 1);
        ASSERT_LE(room.feature_y, room.offset_y + room.height - 2);
        if (room.width == 8) {
            ASSERT_EQ(room.offset_x, 0U);
        }
        if (room.height == 5) {
            ASSERT_EQ(room.offset_y, 0U);
        }
        ASSERT_EQ(room.room_type, RoomType::NoRoom);
        ASSERT_FALSE(room.down.has_value());
        ASSERT_FALSE(room.right.has_value());
        widths.insert(room.width);
        heights.insert(room.height);
        // The step is counted from the room's own edge, which makes rooms of one width comparable
        // whatever their offset.
        column_steps.insert({room.width, room.feature_x - room.offset_x});
        row_steps.insert({room.height, room.feature_y - room.offset_y});
    }
    EXPECT_EQ(widths, (std::set<std::uint64_t>{4, 5, 6, 7, 8}));
    EXPECT_EQ(heights, (std::set<std::uint64_t>{4, 5}));
    // Every feature step the shape allows shows up, and no other.
    std::set<std::pair<std::uint64_t, std::uint64_t>> expected_columns;
    // Width w allows w - 2 steps, from 1 to w - 2, so the five widths give 2 + 3 + 4 + 5 + 6 = 20
    // pairs.
    for (std::uint64_t width = 4; width <= 8; ++width) {
        for (std::uint64_t step = 1; step <= width - 2; ++step) {
            expected_columns.insert({width, step});
        }
    }
    EXPECT_EQ(column_steps, expected_columns);
    EXPECT_EQ(row_steps, (std::set<std::pair<std::uint64_t, std::uint64_t>>{
                             {4, 1}, {4, 2}, {5, 1}, {5, 2}, {5, 3}}));
}

TEST(RoomNew, EveryChoiceIsUniformGivenTheSize) {
    // Width and height are uniform; given them, the offsets and the feature's steps are
    // uniform over what still fits.
    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    std::map<std::uint64_t, int> widths;
    std::map<std::uint64_t, int> heights;
    std::map<Pair, int> offsets_x;  // (width, offset_x)
    std::map<Pair, int> offsets_y;  // (height, offset_y)
    std::map<Pair, int> steps_x;    // (width, feature_x - offset_x)
    std::map<Pair, int> steps_y;    // (height, feature_y - offset_y)
    // The rarest choice is one of six feature steps at width 8: 30000 / 5 / 6 = 1000 rooms. Chance
    // moves such a count by about 29, so the tolerance of 150 leaves ample room, while far fewer
    // rooms would make the test fragile.
    constexpr int ROOMS = 30000;
    // One generator with a fixed seed makes all the rooms, so the counts are the same on each run.
    random::Rng rng(17);
    for (int i = 0; i < ROOMS; ++i) {
        const Room room(rng);
        ++widths[room.width];
        ++heights[room.height];
        ++offsets_x[{room.width, room.offset_x}];
        ++offsets_y[{room.height, room.offset_y}];
        ++steps_x[{room.width, room.feature_x - room.offset_x}];
        ++steps_y[{room.height, room.feature_y - room.offset_y}];
    }
    // Each count within 15 % of its share of `total` (at least 1000 rooms a share here).
    const auto expect_share = [](int count, int total, std::uint64_t choices) {
        const double expected = static_cast<double>(total) / static_cast<double>(choices);
        EXPECT_NEAR(count, expected, 0.15 * expected);
    };
    for (std::uint64_t width = 4; width <= 8; ++width) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        // Reading a missing key through the map's index operator gives 0, so a choice that never
        // came up fails the check instead of being skipped.
        expect_share(widths[width], ROOMS, 5);
        for (std::uint64_t offset = 0; offset <= 8 - width; ++offset) {
            // Offsets run from 0 to 8 - width, which is 9 - width choices: width 5 has the four
            // offsets 0 to 3. The total is the number of rooms of this width, not of all rooms,
            // because the offset is uniform only once the width is known.
            expect_share(offsets_x[{width, offset}], widths[width], 9 - width);
        }
        for (std::uint64_t step = 1; step <= width - 2; ++step) {
            expect_share(steps_x[{width, step}], widths[width], width - 2);
        }
    }
    for (std::uint64_t height = 4; height <= 5; ++height) {
        SCOPED_TRACE(testing::Message() << "height " << height);
        expect_share(heights[height], ROOMS, 2);
        for (std::uint64_t offset = 0; offset <= 5 - height; ++offset) {
            // Height 5 leaves offset 0 as the single choice, so its expected share is the whole
            // count for that height.
            expect_share(offsets_y[{height, offset}], heights[height], 6 - height);
        }
        for (std::uint64_t step = 1; step <= height - 2; ++step) {
            expect_share(steps_y[{height, step}], heights[height], height - 2);
        }
    }
}

using room_fixtures::shaped;

// The room's own size and offset must not matter here: the walls cover the full slot, including
// the last column and row, and the cells around it keep their floor.
TEST(RoomRender, NoRoomWallsItsWholeSlotAndReturnsOrigin) {
    CellGrid cells = filled(CellType::Floor);
    const Room room = shaped(RoomType::NoRoom, 1, 0, 5, 4, 2, 1);
    EXPECT_EQ(room.render(cells, 3, 2), (level::Coordinates{0, 0}));
    std::set<Cell> slot;
    // Slots start at (1 + 9 * column, 1 + 6 * row), so slot (3, 2) starts at (28, 13) and its nine
    // columns and six rows end at (36, 18).
    for (std::uint64_t x = 28; x <= 36; ++x) {
        add_column(slot, x, 13, 18);
    }
    EXPECT_EQ(cells_of(cells, CellType::Wall), slot);
}

TEST(RoomRender, WritesTheFeatureCellItsTypeAsks) {
    struct Case {
        RoomType type;
        CellType feature;
    };
    const Case cases[] = {
        {RoomType::StartRoom, CellType::Start},
        {RoomType::ExitRoom, CellType::Exit},
        {RoomType::StairsUpRoom, CellType::StairsUp},
        {RoomType::StairsDownRoom, CellType::StairsDown},
        {RoomType::EmptyRoom, CellType::Floor},
        {RoomType::ArtifactRoom, CellType::Floor},
        {RoomType::MonsterRoom, CellType::Floor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        CellGrid cells = level::walls();
        // Slot (1, 1) has its origin at (10, 7).
        const Room room = shaped(c.type, 2, 1, 5, 4, 4, 2);
        const level::Coordinates feature = room.render(cells, 1, 1);
        // The feature is counted from the slot's origin, not from the room's offset: (10 + 4, 7 +
        // 2) = (14, 9). Adding the offset as well would give (16, 10).
        EXPECT_EQ(feature, (level::Coordinates{14, 9}));
        std::set<Cell> floor;
        // The floor does start at the offset: columns 10 + 2 = 12 to 16 for width 5, rows 7 + 1 =
        // 8 to 11 for height 4.
        for (std::uint64_t x = 12; x <= 16; ++x) {
            add_column(floor, x, 8, 11);
        }
        // A special feature replaces one floor cell, so that cell leaves the expected floor. For
        // the other rooms the rectangle stays whole.
        if (c.feature != CellType::Floor) {
            floor.erase({14, 9});
            EXPECT_EQ(cells_of(cells, c.feature), (std::set<Cell>{{14, 9}}));
        }
        EXPECT_EQ(cells_of(cells, CellType::Floor), floor);
    }
}

// The largest room in the last slot comes closest to the board's edge. Slot (7, 6) starts at (64,
// 37) and ends at (72, 42), the board's last cell, so the feature at (6, 3) lands on (70, 40).
TEST(RoomRender, LastSlotStaysOnTheBoard) {
    CellGrid cells = filled(CellType::Floor);
    const Room room = shaped(RoomType::StairsDownRoom, 0, 0, 8, 5, 6, 3);
    EXPECT_EQ(room.render(cells, 7, 6), (level::Coordinates{70, 40}));
    for (std::uint64_t x = 0; x < level::LEVEL_WIDTH; ++x) {
        for (std::uint64_t y = 0; y < level::LEVEL_HEIGHT; ++y) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const CellType cell = cells[level::cell_index(x, y)];
            // No upper limit is needed, because this slot reaches the board's last column and row.
            // Cells before it must keep the floor they were filled with.
            const bool in_slot = x >= 64 && y >= 37;
            const bool in_floor = in_slot && x <= 71 && y <= 41;
            if (x == 70 && y == 40) {
                EXPECT_EQ(cell, CellType::StairsDown);
            } else if (in_floor || !in_slot) {
                EXPECT_EQ(cell, CellType::Floor);
            } else {
                EXPECT_EQ(cell, CellType::Wall);  // the slot's last column and row
            }
        }
    }
}

// A corridor going down runs down, across and down; one going up runs across, up and across. Here
// d is the distance along the first leg's axis. Up to d = 3 the bend lies at d / 2 rounded down: 0
// for 1, and 1 for 2 and 3.
TEST(ConnectionRender, ShortCorridorsTakeTheirFixedShapeWithoutDrawing) {
    struct Case {
        const char* name;
        Connection connection;
        std::vector<Cell> cells;
    };
    auto column = [](std::uint64_t x, std::uint64_t from, std::uint64_t to) {
        std::set<Cell> s;
        add_column(s, x, from, to);
        return std::vector<Cell>(s.begin(), s.end());
    };
    auto row = [](std::uint64_t y, std::uint64_t from, std::uint64_t to) {
        std::set<Cell> s;
        add_row(s, y, from, to);
        return std::vector<Cell>(s.begin(), s.end());
    };
    const Case cases[] = {
        {"single cell", {5, 5, 5, 5}, {{5, 5}}},
        {"vertical", {10, 5, 10, 12}, column(10, 5, 12)},
        {"vertical upwards", {10, 12, 10, 5}, column(10, 5, 12)},
        {"horizontal", {12, 20, 15, 20}, row(20, 12, 15)},
        {"horizontal leftwards", {15, 20, 12, 20}, row(20, 12, 15)},
        {"down-across-down, d = 2, bends one row in",
         {10, 5, 14, 7},
         {{10, 5}, {10, 6}, {11, 6}, {12, 6}, {13, 6}, {14, 6}, {14, 7}}},
        {"down-across-down, d = 1, bends at the start",
         {10, 5, 12, 6},
         {{10, 5}, {11, 5}, {12, 5}, {12, 6}}},
        {"down-across-down, d = 3, bends one row in",
         {10, 5, 8, 8},
         {{10, 5}, {10, 6}, {9, 6}, {8, 6}, {8, 7}, {8, 8}}},
        {"across-up-across, d = 2, bends one column in",
         {20, 9, 22, 7},
         {{20, 9}, {21, 9}, {21, 8}, {21, 7}, {22, 7}}},
        {"across-up-across, d = 1, bends at the start",
         {20, 9, 21, 6},
         {{20, 9}, {20, 8}, {20, 7}, {20, 6}, {21, 6}}},
        {"across-up-across, d = 3, bends one column in",
         {20, 9, 23, 8},
         {{20, 9}, {21, 9}, {21, 8}, {22, 8}, {23, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellGrid cells = level::walls();
        random::Rng rng(7);
        // A second generator from the same seed stays unused. Had the corridor drawn even one
        // value, the two would be out of step afterwards.
        const random::Rng untouched(7);
        c.connection.render(cells, rng);
        // Comparing as sets makes the order of the listed cells irrelevant, so upward and leftward
        // corridors can share the lists of their opposites.
        EXPECT_EQ(cells_of(cells, CellType::Floor), std::set<Cell>(c.cells.begin(), c.cells.end()));
        EXPECT_TRUE(same_state(rng, untouched)) << "a short corridor draws nothing";
    }
}

TEST(ConnectionRender, OnlyEverWritesFloor) {
    // A background that is neither wall nor floor reveals a write of any other type: the floor and
    // start cells would then no longer add up to the whole board.
    CellGrid cells = filled(CellType::Start);
    random::Rng rng(3);
    const Connection corridor{10, 5, 30, 20};
    corridor.render(cells, rng);
    const auto floor = cells_of(cells, CellType::Floor);
    EXPECT_FALSE(floor.empty());
    EXPECT_EQ(floor.size() + cells_of(cells, CellType::Start).size(), level::CELL_COUNT);
}

TEST(ConnectionRender, LongBendsAreDrawnEvenlyStrictlyBetweenTheEnds) {
    struct Case {
        const char* name;
        Connection connection;
        bool horizontal_middle;  // down-across-down; otherwise across-up-across
    };
    const Case cases[] = {
        {"down-across-down, d = 4", {10, 5, 14, 9}, true},
        {"down-across-down, d = 10, leftwards", {30, 5, 14, 15}, true},
        {"across-up-across, d = 4", {20, 9, 24, 3}, false},
        {"across-up-across, d = 12", {5, 30, 17, 22}, false},
    };
    // The case with the most choices is d = 12, with 11 bends of about 400 corridors each. Chance
    // moves such a count by about 19, well within the tolerance of 80.
    constexpr int DRAWN = 4400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Connection& k = c.connection;
        const std::uint64_t first = c.horizontal_middle ? k.from_y : k.from_x;
        // The values are unsigned, so the target must lie beyond the start along the first leg's
        // axis. That holds for these cases, even the leftward one, which measures its rows.
        const std::uint64_t distance = c.horizontal_middle ? k.to_y - k.from_y : k.to_x - k.from_x;
        std::map<std::uint64_t, int> bends;
        // The generator lives across all the draws of a case. Seeding it inside the loop would
        // repeat one bend 4400 times.
        random::Rng rng(77);
        for (int i = 0; i < DRAWN; ++i) {
            SCOPED_TRACE(i);
            CellGrid cells = level::walls();
            k.render(cells, rng);
            // The bend is where the first leg ends: the last floor cell along it.
            std::uint64_t bend = first;
            // The scan needs fresh walls and an end off the first leg's line, or it would run on
            // past the bend. From (10, 5) to (14, 9) with the bend in row 7, (10, 8) is wall and
            // the scan stops at 7.
            while (c.horizontal_middle
                       ? cells[level::cell_index(k.from_x, bend + 1)] == CellType::Floor
                       : cells[level::cell_index(bend + 1, k.from_y)] == CellType::Floor) {
                ++bend;
            }
            // A bend at either end would lose one leg and leave a corridor with a single corner.
            ASSERT_GT(bend, first);
            ASSERT_LT(bend, first + distance);
            std::set<Cell> expected;
            if (c.horizontal_middle) {
                add_column(expected, k.from_x, k.from_y, bend);
                // The second case runs leftwards from column 30 to 14, so the ends are sorted
                // before they reach the helper, which counts upwards only.
                add_row(expected, bend, std::min(k.from_x, k.to_x), std::max(k.from_x, k.to_x));
                add_column(expected, k.to_x, bend, k.to_y);
            } else {
                add_row(expected, k.from_y, k.from_x, bend);
                // This middle leg goes up, so the target's row is the smaller one and comes first.
                add_column(expected, bend, k.to_y, k.from_y);
                add_row(expected, k.to_y, bend, k.to_x);
            }
            ASSERT_EQ(cells_of(cells, CellType::Floor), expected);
            ++bends[bend];
        }
        // Every bend strictly inside comes up about equally often.
        ASSERT_EQ(bends.size(), distance - 1);
        const double share = static_cast<double>(DRAWN) / static_cast<double>(distance - 1);
        for (const auto& [bend, count] : bends) {
            EXPECT_NEAR(count, share, 0.2 * share) << "bend at " << bend;
        }
    }
}

TEST(RoomRenderDeathTest, NothingIsDrawnOutsideTheBoardOrIntoTheSlotsBorder) {
    // In this style the child process runs the test program anew up to the death test, instead of
    // going on from a fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        Room room;
        std::uint64_t column;
        std::uint64_t row;
        const char* message;
    };
    // Valid slots are columns 0 to 7 and rows 0 to 6, so 8 and 7 are the first ones outside, even
    // for a slot without a room. The other two rooms are one cell too large: 1 + 8 = 9 columns
    // where 8 fit, and 1 + 5 = 6 rows where 5 fit.
    const Case cases[] = {
        {"slot column 8", shaped(RoomType::EmptyRoom, 0, 0, 4, 4, 1, 1), 8, 0,
         "room slot outside the level!"},
        {"slot row 7", shaped(RoomType::NoRoom, 0, 0, 4, 4, 1, 1), 0, 7,
         "room slot outside the level!"},
        {"floor into the last column", shaped(RoomType::EmptyRoom, 1, 0, 8, 4, 2, 1), 0, 0,
         "room does not fit its slot!"},
        {"floor into the last row", shaped(RoomType::EmptyRoom, 0, 1, 4, 5, 1, 1), 0, 0,
         "room does not fit its slot!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellGrid cells = level::walls();
        EXPECT_EXIT(c.room.render(cells, c.column, c.row), testing::ExitedWithCode(101), c.message);
    }
    CellGrid cells = level::walls();
    random::Rng rng(1);
    // Column 72 is the board's last, so only the end of this corridor lies outside.
    const Connection off_board{70, 5, 73, 5};
    EXPECT_EXIT(off_board.render(cells, rng), testing::ExitedWithCode(101),
                "corridor outside the level!");
}

}  // namespace
}  // namespace kelvorn
