// Whole dungeons over many seeds, built with the same four calls the game makes: stairs
// and exits, rooms, monsters and artifacts where they belong, solid borders, and every
// walkable cell reachable from the level's start.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "dungeon/level_generator.hpp"
#include "rules/artifacts.hpp"
#include "rules/level.hpp"
#include "rules/random.hpp"

namespace kelvorn {
namespace {

using level::CellType;
using level::Level;
using level_generator::LevelGenerator;
using level_generator::RoomSlots;
using level_generator::SLOT_COLUMNS;
using level_generator::SLOT_ROWS;
using room::Room;
using room::RoomType;

// These tests build every level of many seeded dungeons and compare each finished grid with the
// room slots it was rendered from. The random generator is seeded once per game, and the four
// levels are then generated in order. For each one the slots are copied, the generator is consumed
// by rendering, and both results go to the checker. The checker first settles the special cells
// and borders, then walks the slots and pairs monster and artifact rooms with the level's lists,
// and finally flood-fills from the start. A second test compares only the cell grids of repeated
// builds.
constexpr std::uint64_t SEEDS = 1000;

// The arrival type must stand at the level's start and the departure type at its end. Special
// cells of the other two types must not occur on that level at all.
struct LevelKind {
    std::uint64_t index;
    bool is_first;
    bool is_last;
    CellType arrival;
    CellType departure;
    std::set<std::string> monsters;  // the kinds the level's table lists
};

const std::array<LevelKind, 4> LEVELS = {{
    {0, true, false, CellType::Start, CellType::StairsDown, {"rat", "spider"}},
    {1, false, false, CellType::StairsUp, CellType::StairsDown, {"rat", "snake"}},
    {2, false, false, CellType::StairsUp, CellType::StairsDown, {"orc", "skeleton", "snake"}},
    {3, false, true, CellType::StairsUp, CellType::Exit, {"orc", "skeleton", "snake"}},
}};

// Start, exit and stairs count as walkable along with floor, since only walls block.
bool walkable(const Level& level, std::uint64_t x, std::uint64_t y) {
    return level.cell_at(x, y) != CellType::Wall;
}

// Monster and artifact rooms fall to the default: their feature cell stays plain floor in the
// grid, and the occupant is found only in the level's lists.
CellType feature_of(RoomType type) {
    switch (type) {
        case RoomType::StartRoom:
            return CellType::Start;
        case RoomType::ExitRoom:
            return CellType::Exit;
        case RoomType::StairsUpRoom:
            return CellType::StairsUp;
        case RoomType::StairsDownRoom:
            return CellType::StairsDown;
        default:
            return CellType::Floor;
    }
}

// Number of walkable cells reachable from `from` in steps between side neighbours.
std::size_t reachable_from(const Level& level, level::Coordinates from) {
    std::vector<bool> seen(level::CELL_COUNT, false);
    std::queue<level::Coordinates> queue;
    queue.push(from);
    // Cells are marked when queued, not when taken out, so a cell with several visited neighbours
    // is counted once.
    seen[level::cell_index(from.x, from.y)] = true;
    std::size_t count = 0;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!queue.empty()) {
        const level::Coordinates at = queue.front();
        queue.pop();
        ++count;
        for (const auto& step : steps) {
            // A step left from x 0 gives -1, which wraps to the largest unsigned value. The board
            // test must therefore come before the two grid lookups in the condition below.
            const auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(at.x) + step[0]);
            const auto y = static_cast<std::uint64_t>(static_cast<std::int64_t>(at.y) + step[1]);
            if (level::on_board(x, y) && walkable(level, x, y) && !seen[level::cell_index(x, y)]) {
                seen[level::cell_index(x, y)] = true;
                queue.push({x, y});
            }
        }
    }
    return count;
}

// A failed ASSERT leaves only this function, so the caller has to look for a fatal failure itself
// before going on.
void check_level(const LevelKind& kind, const RoomSlots& rooms, const Level& level) {
    ASSERT_EQ(level.index, kind.index);

    // Exactly one arrival and one departure cell, of the level's kinds, at start and end.
    std::array<int, 7> counts{};
    std::size_t walkable_cells = 0;
    std::size_t discovered = 0;
    for (std::size_t i = 0; i < level::CELL_COUNT; ++i) {
        // The checked access throws if a cell holds a value of 7 or more, instead of writing past
        // the counters.
        ++counts.at(static_cast<std::size_t>(level.cells[i]));
        walkable_cells += level.cells[i] != CellType::Wall ? 1 : 0;
        discovered += level.discovered[i];
    }
    ASSERT_EQ(discovered, 0U) << "a fresh level has nothing discovered";
    for (const CellType special :
         {CellType::Start, CellType::Exit, CellType::StairsUp, CellType::StairsDown}) {
        // For level index 0 this expects one Start, one StairsDown, and no Exit or StairsUp.
        const int expected = special == kind.arrival || special == kind.departure ? 1 : 0;
        ASSERT_EQ(counts.at(static_cast<std::size_t>(special)), expected)
            << "cell type " << static_cast<int>(special);
    }
    // The counts above show that the cells are unique; these two lines tie them to the recorded
    // coordinates.
    ASSERT_EQ(level.cell_at(level.start.x, level.start.y), kind.arrival);
    ASSERT_EQ(level.cell_at(level.end.x, level.end.y), kind.departure);

    // Rock all along the top row and the left column.
    bool solid_border = true;
    for (std::uint64_t x = 0; x < level::LEVEL_WIDTH; ++x) {
        solid_border = solid_border && level.cell_at(x, 0) == CellType::Wall;
    }
    for (std::uint64_t y = 0; y < level::LEVEL_HEIGHT; ++y) {
        solid_border = solid_border && level.cell_at(0, y) == CellType::Wall;
    }
    ASSERT_TRUE(solid_border) << "column 0 and row 0 are rock";

    // Rooms keep whole floors and their feature cells; monsters and artifacts stand on
    // the feature cells of their rooms, one each, in slot order.
    std::size_t rooms_placed = 0;
    // Both cursors advance with the slot walk, columns outside and rows inside. Swapping the loops
    // would pair rooms with the wrong monsters and artifacts.
    std::size_t next_monster = 0;
    std::size_t next_artifact = 0;
    for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
        for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
            const Room& room = rooms[c][r];
            if (room.room_type == RoomType::NoRoom) {
                continue;
            }
            ++rooms_placed;
            // Slots repeat every 9 columns and 6 rows, shifted by one past the rock border. Slot
            // 2,1 therefore begins at x 19, y 7.
            const std::uint64_t x0 = 9 * c + 1;
            const std::uint64_t y0 = 6 * r + 1;
            bool whole_floor = true;
            for (std::uint64_t i = 0; i < room.width; ++i) {
                for (std::uint64_t j = 0; j < room.height; ++j) {
                    whole_floor = whole_floor &&
                                  walkable(level, x0 + room.offset_x + i, y0 + room.offset_y + j);
                }
            }
            ASSERT_TRUE(whole_floor) << "room in slot " << c << "," << r << " lost floor";
            // The feature is measured from the slot's origin, like the room's offset, so the
            // offset is not added here. The position also carries the level index.
            const position::Position feature{kind.index, x0 + room.feature_x, y0 + room.feature_y};
            ASSERT_EQ(level.cell_at(feature.x, feature.y), feature_of(room.room_type));
            if (room.room_type == RoomType::MonsterRoom) {
                // The bound is checked before indexing, so a missing monster is reported rather
                // than read out of range.
                ASSERT_LT(next_monster, level.monsters.size());
                const auto& monster = *level.monsters[next_monster++];
                ASSERT_EQ(monster.get_immutable_position(), feature);
                ASSERT_TRUE(kind.monsters.count(std::string(monster.get_name())))
                    << monster.get_name();
                ASSERT_FALSE(monster.is_dead());
            }
            if (room.room_type == RoomType::ArtifactRoom) {
                ASSERT_LT(next_artifact, level.artifacts.size());
                const auto& artifact = *level.artifacts[next_artifact++];
                ASSERT_EQ(artifact.get_immutable_position(), feature);
                ASSERT_FALSE(artifact.was_collected());
                const std::uint64_t depth = kind.index;
                if (const auto* chest = dynamic_cast<const artifacts::Chest*>(&artifact)) {
                    // At level index 0 both bounds are 10, so the gold is fixed; at index 3 they
                    // are 40 and 70.
                    ASSERT_GE(chest->gold, 10 * depth + 10);
                    ASSERT_LE(chest->gold, 20 * depth + 10);
                } else {
                    // The reference cast throws for an artifact that is neither chest nor potion,
                    // so a third kind cannot pass unnoticed. Health runs from 5 to 5 at index 0
                    // and from 8 to 17 at index 3.
                    const auto& potion = dynamic_cast<const artifacts::Potion&>(artifact);
                    ASSERT_GE(potion.health, depth + 5);
                    ASSERT_LE(potion.health, 4 * depth + 5);
                }
            }
        }
    }
    // The checks in the loop catch too few monsters or artifacts; these two catch leftovers that
    // no room accounts for.
    ASSERT_EQ(next_monster, level.monsters.size()) << "one monster per monster room";
    ASSERT_EQ(next_artifact, level.artifacts.size()) << "one artifact per artifact room";
    if (kind.index == 2) {
        ASSERT_TRUE(level.artifacts.empty()) << "the third level lists no artifact rooms";
    }
    if (kind.index == 3) {
        ASSERT_EQ(rooms_placed, 56U) << "the deepest level fills every slot";
    }

    // The start is already known to be walkable, so equal counts mean that all walkable cells form
    // one connected region.
    ASSERT_EQ(reachable_from(level, level.start), walkable_cells)
        << "some walkable cell cannot be reached from the start";
}

TEST(GenerationProperties, EveryLevelOfAThousandGamesIsWellFormedAndConnected) {
    // Totals are summed over all seeds, because the comparison at the end is about the average
    // game and not each single one.
    std::map<std::uint64_t, std::size_t> monsters_per_level;
    for (std::uint64_t seed = 0; seed < SEEDS; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        random::seed_thread_rng(seed);
        for (const LevelKind& kind : LEVELS) {
            SCOPED_TRACE(testing::Message() << "level index " << kind.index);
            LevelGenerator generator =
                LevelGenerator::generate(kind.index, kind.is_first, kind.is_last);
            // The slots are copied first because rendering takes the generator as an rvalue, after
            // which its rooms should not be relied on.
            const RoomSlots rooms = generator.rooms;
            const Level level = std::move(generator).render();
            check_level(kind, rooms, level);
            // Stopping here keeps one broken level from being followed by failures from later
            // seeds.
            if (HasFatalFailure()) {
                return;
            }
            monsters_per_level[kind.index] += level.monsters.size();
        }
    }
    // The deepest level, with no empty slots and a third of them monster rooms, is the
    // most crowded.
    EXPECT_GT(monsters_per_level[3], monsters_per_level[0]);
}

TEST(GenerationProperties, TheSameSeedGivesTheSameDungeon) {
    auto build = [](std::uint64_t seed) {
        // Each build reseeds, so the second run for 42 does not continue from the state the first
        // one left.
        random::seed_thread_rng(seed);
        std::vector<level::CellGrid> cells;
        for (const LevelKind& kind : LEVELS) {
            cells.push_back(
                LevelGenerator::generate(kind.index, kind.is_first, kind.is_last).render().cells);
        }
        return cells;
    };
    EXPECT_EQ(build(42), build(42));
    // One differing cell in any of the four grids is enough to satisfy this.
    EXPECT_NE(build(42), build(43));
}

}  // namespace
}  // namespace kelvorn
