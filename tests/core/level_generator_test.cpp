// The level layout (which rooms, in which slots, linked how) and the population step
// (monsters and artifacts on feature cells, draws in their order), on seeded generators
// and small hand-built layouts.
#include "dungeon/level_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "dungeon/constants.hpp"
#include "dungeon/graph.hpp"
#include "rules/artifacts.hpp"
#include "rules/random.hpp"

#include "room_fixtures.hpp"

namespace kelvorn {
namespace {

using level_generator::LevelGenerator;
using level_generator::RoomSlots;
using level_generator::SLOT_COLUMNS;
using level_generator::SLOT_ROWS;
using room::Connection;
using room::Room;
using room::RoomType;

struct LevelKind {
    std::uint64_t index;
    bool is_first;
    bool is_last;
    RoomType arrival;
    RoomType departure;
};

// The four levels as the game asks for them.
const LevelKind LEVELS[] = {
    {0, true, false, RoomType::StartRoom, RoomType::StairsDownRoom},
    {1, false, false, RoomType::StairsUpRoom, RoomType::StairsDownRoom},
    {2, false, false, RoomType::StairsUpRoom, RoomType::StairsDownRoom},
    {3, false, true, RoomType::StairsUpRoom, RoomType::ExitRoom},
};

bool is_fixed(RoomType type) {
    return type == RoomType::StartRoom || type == RoomType::ExitRoom ||
           type == RoomType::StairsUpRoom || type == RoomType::StairsDownRoom;
}

bool same_geometry(const Room& a, const Room& b) {
    return a.offset_x == b.offset_x && a.offset_y == b.offset_y && a.width == b.width &&
           a.height == b.height && a.feature_x == b.feature_x && a.feature_y == b.feature_y;
}

bool occupied(const RoomSlots& rooms, std::uint64_t column, std::uint64_t row) {
    return rooms[column][row].room_type != RoomType::NoRoom;
}

std::map<RoomType, int> count_types(const RoomSlots& rooms) {
    std::map<RoomType, int> counts;
    for (const auto& column : rooms) {
        for (const Room& room : column) {
            ++counts[room.room_type];
        }
    }
    return counts;
}

LevelGenerator generate_seeded(std::uint64_t seed, const LevelKind& kind) {
    random::seed_thread_rng(seed);
    return LevelGenerator::generate(kind.index, kind.is_first, kind.is_last);
}

TEST(GenerateLayout, EachLevelHasExactlyItsTwoFixedRoomsAndOnlyTableTypes) {
    const auto table = constants::get_room_type_per_level();
    for (const LevelKind& kind : LEVELS) {
        SCOPED_TRACE(kind.index);
        for (std::uint64_t seed = 0; seed < 300; ++seed) {
            SCOPED_TRACE(seed);
            const LevelGenerator generator = generate_seeded(seed, kind);
            EXPECT_EQ(generator.level_index, kind.index);
            EXPECT_EQ(generator.rng, &random::thread_rng());
            const auto counts = count_types(generator.rooms);
            for (const RoomType fixed : {RoomType::StartRoom, RoomType::ExitRoom,
                                         RoomType::StairsUpRoom, RoomType::StairsDownRoom}) {
                const int expected = fixed == kind.arrival || fixed == kind.departure ? 1 : 0;
                ASSERT_EQ(counts.count(fixed) ? counts.at(fixed) : 0, expected);
            }
            for (const auto& [type, count] : counts) {
                if (!is_fixed(type) && type != RoomType::NoRoom) {
                    ASSERT_TRUE(constants::range_of(table[kind.index], type).has_value())
                        << "type " << static_cast<int>(type) << " is not in the level's table";
                }
            }
            if (kind.index == 3) {
                ASSERT_EQ(counts.count(RoomType::NoRoom), 0U)
                    << "the deepest level fills every slot";
            }
        }
    }
}

TEST(GenerateLayout, CandidatesTakeTheirLevelsTableShares) {
    // Over many levels, the 54 candidates of each fall to the table's room types in its shares;
    // the discarded ones (NoRoom) are the slots left empty.
    const auto table = constants::get_room_type_per_level();
    constexpr std::uint64_t SEEDS = 400;
    for (const LevelKind& kind : LEVELS) {
        SCOPED_TRACE(kind.index);
        std::map<RoomType, int> totals;
        for (std::uint64_t seed = 0; seed < SEEDS; ++seed) {
            for (const auto& [type, count] : count_types(generate_seeded(seed, kind).rooms)) {
                totals[type] += count;
            }
        }
        const double candidates = SEEDS * level_generator::CANDIDATE_ROOMS;
        for (const RoomType type : {RoomType::NoRoom, RoomType::EmptyRoom, RoomType::ArtifactRoom,
                                    RoomType::MonsterRoom}) {
            SCOPED_TRACE(static_cast<int>(type));
            const auto range = constants::range_of(table[kind.index], type);
            const double share = range ? (range->highest - range->lowest + 1) / 100.0 : 0.0;
            EXPECT_NEAR(totals[type], candidates * share, 0.1 * candidates * share);
        }
        EXPECT_EQ(totals[kind.arrival], static_cast<int>(SEEDS));
        EXPECT_EQ(totals[kind.departure], static_cast<int>(SEEDS));
    }
}

TEST(GenerateLayout, EmptySlotsHoldOneUnlinkedRoomShape) {
    for (const LevelKind& kind : LEVELS) {
        for (std::uint64_t seed = 0; seed < 100; ++seed) {
            SCOPED_TRACE(testing::Message() << "level " << kind.index << " seed " << seed);
            const LevelGenerator generator = generate_seeded(seed, kind);
            const Room* first_empty = nullptr;
            for (const auto& column : generator.rooms) {
                for (const Room& room : column) {
                    if (room.room_type != RoomType::NoRoom) {
                        continue;
                    }
                    ASSERT_FALSE(room.down || room.right);
                    ASSERT_GE(room.width, 4U);
                    ASSERT_GE(room.height, 4U);
                    if (first_empty == nullptr) {
                        first_empty = &room;
                    }
                    ASSERT_TRUE(same_geometry(room, *first_empty));
                }
            }
        }
    }
}

// Rooms told apart by their `feature_x`, 0 to count - 1; the walk places them from the back.
std::vector<Room> numbered_rooms(std::uint64_t count) {
    std::vector<Room> rooms(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        rooms[i].room_type = RoomType::EmptyRoom;
        rooms[i].feature_x = i;
    }
    return rooms;
}

using Slot = std::pair<std::uint64_t, std::uint64_t>;  // (column, row)

// Where each numbered room landed; fails when a room is missing, doubled or unknown.
std::vector<Slot> slots_of_numbered(const RoomSlots& rooms, std::uint64_t count) {
    std::vector<std::optional<Slot>> found(count);
    for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
        for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
            if (!occupied(rooms, c, r)) {
                continue;
            }
            const std::uint64_t number = rooms[c][r].feature_x;
            EXPECT_LT(number, count);
            if (number < count) {
                EXPECT_FALSE(found[number].has_value()) << "room " << number << " twice";
                found[number] = Slot{c, r};
            }
        }
    }
    std::vector<Slot> slots;
    for (std::uint64_t i = 0; i < count; ++i) {
        EXPECT_TRUE(found[i].has_value()) << "room " << i << " was not placed";
        slots.push_back(found[i].value_or(Slot{}));
    }
    return slots;
}

bool has_free_slot_beside(const RoomSlots& rooms, Slot anchor) {
    for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
        if (!occupied(rooms, anchor.first, r)) {
            return true;
        }
    }
    for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
        if (!occupied(rooms, c, anchor.second)) {
            return true;
        }
    }
    return false;
}

TEST(PlaceRooms, EachRoomGoesBesideThePreviousOneUnlessItsLinesAreFull) {
    for (const std::uint64_t count : {1U, 2U, 3U, 8U, 20U, 40U, 55U, 56U}) {
        for (std::uint64_t seed = 0; seed < 200; ++seed) {
            SCOPED_TRACE(testing::Message() << count << " rooms, seed " << seed);
            random::Rng rng(seed);
            RoomSlots rooms{};
            level_generator::place_rooms(rooms, numbered_rooms(count), rng);
            const std::vector<Slot> slots = slots_of_numbered(rooms, count);
            ASSERT_FALSE(HasFailure());

            // The array as it filled up, room by room in the order of placement (the last first).
            RoomSlots filled{};
            Slot anchor = slots[count - 1];
            filled[anchor.first][anchor.second].room_type = RoomType::EmptyRoom;
            for (std::uint64_t i = count - 1; i-- > 0;) {
                const Slot slot = slots[i];
                if (has_free_slot_beside(filled, anchor)) {
                    ASSERT_TRUE(slot.first == anchor.first || slot.second == anchor.second)
                        << "room " << i << " left the column and the row of room " << i + 1;
                    anchor = slot;
                }
                filled[slot.first][slot.second].room_type = RoomType::EmptyRoom;
            }
        }
    }
}

TEST(PlaceRooms, NoRoomsPlaceNothingAndDrawNothing) {
    random::Rng rng(3);
    RoomSlots rooms{};
    level_generator::place_rooms(rooms, {}, rng);
    EXPECT_EQ(count_types(rooms), (std::map<RoomType, int>{{RoomType::NoRoom, 56}}));
    random::Rng untouched(3);
    const std::uint64_t next = rng.uniform_below(1'000'000'007);
    EXPECT_EQ(next, untouched.uniform_below(1'000'000'007));
}

TEST(PlaceRooms, TheSecondRoomTakesTheColumnOrTheRowEvenlyAndAnyFreeSlotInIt) {
    // Beside the first room lie 6 free slots in its column and 7 in its row. The column is
    // tried first half of the time, so each free slot of the column comes up 1/12 of the time
    // and each of the row 1/14, wherever the first room lies. A free slot is counted by its
    // rank among the free slots of its line (the first room's own slot skipped).
    constexpr int TRIALS = 14000;
    std::map<std::uint64_t, int> column_ranks;
    std::map<std::uint64_t, int> row_ranks;
    random::Rng rng(5);
    for (int trial = 0; trial < TRIALS; ++trial) {
        RoomSlots rooms{};
        level_generator::place_rooms(rooms, numbered_rooms(2), rng);
        const std::vector<Slot> slots = slots_of_numbered(rooms, 2);
        ASSERT_FALSE(HasFailure());
        const Slot first = slots[1];
        const Slot second = slots[0];
        if (second.first == first.first) {
            ++column_ranks[second.second - (second.second > first.second ? 1 : 0)];
        } else {
            ASSERT_EQ(second.second, first.second);
            ++row_ranks[second.first - (second.first > first.first ? 1 : 0)];
        }
    }
    ASSERT_EQ(column_ranks.size(), SLOT_ROWS - 1);
    ASSERT_EQ(row_ranks.size(), SLOT_COLUMNS - 1);
    for (const auto& [rank, count] : column_ranks) {
        EXPECT_NEAR(count, TRIALS / 12, TRIALS / 12 / 7) << "row rank " << rank;
    }
    for (const auto& [rank, count] : row_ranks) {
        EXPECT_NEAR(count, TRIALS / 14, TRIALS / 14 / 7) << "column rank " << rank;
    }
}

// Every slot taken but `free`, each holding an unlinked empty room.
RoomSlots full_but(const std::set<Slot>& free) {
    RoomSlots rooms{};
    for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
        for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
            if (free.count({c, r}) == 0) {
                rooms[c][r].room_type = RoomType::EmptyRoom;
            }
        }
    }
    return rooms;
}

// The slot that holds the room numbered `number` (see numbered_rooms), if any.
std::optional<Slot> slot_of(const RoomSlots& rooms, std::uint64_t number) {
    for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
        for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
            if (rooms[c][r].room_type == RoomType::MonsterRoom && rooms[c][r].feature_x == number) {
                return Slot{c, r};
            }
        }
    }
    return std::nullopt;
}

Room numbered(std::uint64_t number) {
    Room room;
    room.room_type = RoomType::MonsterRoom;  // told apart from the fixture's empty rooms
    room.feature_x = number;
    return room;
}

level_generator::Slot as_anchor(Slot slot) {
    return {slot.first, slot.second};
}

TEST(PlaceRoom, AWalkStepMovesTheAnchorAndAFallbackKeepsIt) {
    // The anchor (3, 3). Free slots lie in its column, in its row, or (for the fallback) only
    // elsewhere; where the room may go and where the walk goes on from follow.
    struct Case {
        const char* name;
        std::set<Slot> free;
        bool walk;  // true: the room goes beside the anchor and becomes the anchor
    };
    const Case cases[] = {
        {"one free slot in the column", {{3, 0}, {0, 0}}, true},
        {"one free slot in the row", {{6, 3}, {0, 0}}, true},
        {"free slots in both", {{3, 6}, {1, 3}, {7, 0}}, true},
        {"both full: any free slot", {{0, 0}, {7, 6}, {5, 1}}, false},
        {"both full, one free slot left", {{6, 5}}, false},
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            random::Rng rng(seed);
            RoomSlots rooms = full_but(c.free);
            const level_generator::Slot anchor{3, 3};
            const level_generator::Slot next =
                level_generator::place_room(rooms, anchor, numbered(0), rng);
            const std::optional<Slot> placed = slot_of(rooms, 0);
            ASSERT_TRUE(placed.has_value());
            ASSERT_EQ(c.free.count(*placed), 1U) << "the room went to a free slot";
            if (c.walk) {
                EXPECT_TRUE(placed->first == 3 || placed->second == 3)
                    << "a free slot beside the anchor is taken first";
                EXPECT_EQ(next, as_anchor(*placed)) << "the placed room is the new anchor";
            } else {
                EXPECT_EQ(next, anchor) << "a room placed by the fallback is not the anchor";
            }
        }
    }
}

TEST(PlaceRoom, AfterAFallbackTheWalkGoesOnFromTheAnchor) {
    // Around the anchor (3, 3) every slot of its column and row is taken; of the free slots,
    // (0, 0) and (0, 1) share a column and (6, 5) shares a line with neither. The first room
    // goes anywhere free by the fallback; the anchor stays, so its lines are still full and the
    // second room goes anywhere free too, also to (6, 5) after (0, 0) or (0, 1). A walk that went
    // on from the first room would put the second beside it.
    const std::set<Slot> free = {{0, 0}, {0, 1}, {6, 5}};
    std::set<std::pair<Slot, Slot>> orders;
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        random::Rng rng(seed);
        RoomSlots rooms = full_but(free);
        level_generator::Slot anchor{3, 3};
        anchor = level_generator::place_room(rooms, anchor, numbered(0), rng);
        anchor = level_generator::place_room(rooms, anchor, numbered(1), rng);
        EXPECT_EQ(anchor, (level_generator::Slot{3, 3}));
        const auto first = slot_of(rooms, 0);
        const auto second = slot_of(rooms, 1);
        ASSERT_TRUE(first && second);
        orders.insert({*first, *second});
    }
    EXPECT_EQ(orders, (std::set<std::pair<Slot, Slot>>{{{0, 0}, {0, 1}},
                                                       {{0, 0}, {6, 5}},
                                                       {{0, 1}, {0, 0}},
                                                       {{0, 1}, {6, 5}},
                                                       {{6, 5}, {0, 0}},
                                                       {{6, 5}, {0, 1}}}));
}

// How often each kind comes up in `draws` rolls against `table`'s only level.
template <class Kind, class Roll>
std::map<Kind, int> roll_counts(const std::vector<constants::LevelRanges<Kind>>& table, Roll roll,
                                int draws) {
    random::Rng rng(17);
    std::map<Kind, int> counts;
    for (int i = 0; i < draws; ++i) {
        ++counts[roll(table, 0, rng)];
    }
    return counts;
}

TEST(Rolls, EveryRollFromOneToAHundredComesUpAndNoOther) {
    // Tables where one kind owns only the lowest roll, or only the highest: each must come up
    // about once in a hundred draws. A roll that stopped at 99 or began at 2 would never give it;
    // one of 0 or 101 would find no kind and stop the program.
    constexpr int DRAWS = 20000;
    using constants::LevelRanges;
    using monster::MonsterType;
    struct MonsterCase {
        const char* name;
        LevelRanges<MonsterType> level;
        MonsterType rare;
    };
    const MonsterCase monster_cases[] = {
        {"rat only on 1",
         {{MonsterType::Rat, {1, 1}}, {MonsterType::Snake, {2, 100}}},
         MonsterType::Rat},
        {"snake only on 100",
         {{MonsterType::Rat, {1, 99}}, {MonsterType::Snake, {100, 100}}},
         MonsterType::Snake},
    };
    for (const MonsterCase& c : monster_cases) {
        SCOPED_TRACE(c.name);
        const auto counts = roll_counts(constants::MonsterTable{c.level},
                                        level_generator::roll_monster_type, DRAWS);
        EXPECT_EQ(counts.size(), 2U);
        EXPECT_NEAR(counts.count(c.rare) ? counts.at(c.rare) : 0, DRAWS / 100, DRAWS / 250);
    }
    struct RoomCase {
        const char* name;
        LevelRanges<RoomType> level;
        RoomType rare;
    };
    const RoomCase room_cases[] = {
        {"monster room only on 1",
         {{RoomType::MonsterRoom, {1, 1}}, {RoomType::NoRoom, {2, 100}}},
         RoomType::MonsterRoom},
        {"artifact room only on 100",
         {{RoomType::EmptyRoom, {1, 99}}, {RoomType::ArtifactRoom, {100, 100}}},
         RoomType::ArtifactRoom},
    };
    for (const RoomCase& c : room_cases) {
        SCOPED_TRACE(c.name);
        const auto counts =
            roll_counts(constants::RoomTypeTable{c.level}, level_generator::roll_room_type, DRAWS);
        EXPECT_EQ(counts.size(), 2U);
        EXPECT_NEAR(counts.count(c.rare) ? counts.at(c.rare) : 0, DRAWS / 100, DRAWS / 250);
    }
}

TEST(RollsDeathTest, ALevelOutsideTheTableOrARollNoRangeHoldsStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    random::Rng rng(1);
    const constants::MonsterTable monsters = constants::get_monsters_per_level();
    EXPECT_EXIT(level_generator::roll_monster_type(monsters, 4, rng), testing::ExitedWithCode(101),
                "no monster selectable!");
    const constants::RoomTypeTable gap = {{{RoomType::EmptyRoom, {1, 50}}}};
    EXPECT_EXIT(
        for (int i = 0; i < 200; ++i) { level_generator::roll_room_type(gap, 0, rng); },
        testing::ExitedWithCode(101), "no room selectable!");
}

TEST(GenerateLayout, DepartureRoomCanLandInEverySlot) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> slots;
    for (std::uint64_t seed = 0; seed < 1000; ++seed) {
        const LevelGenerator generator = generate_seeded(seed, LEVELS[0]);
        for (std::uint64_t column = 0; column < SLOT_COLUMNS; ++column) {
            for (std::uint64_t row = 0; row < SLOT_ROWS; ++row) {
                if (generator.rooms[column][row].room_type == RoomType::StairsDownRoom) {
                    slots.insert({column, row});
                }
            }
        }
    }
    EXPECT_EQ(slots.size(), 56U);
}

// The nearest occupied slot right of (or below) a slot, if any.
std::optional<std::uint64_t> nearest_right(const RoomSlots& rooms, std::uint64_t column,
                                           std::uint64_t row) {
    for (std::uint64_t c = column + 1; c < SLOT_COLUMNS; ++c) {
        if (occupied(rooms, c, row)) {
            return c;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> nearest_below(const RoomSlots& rooms, std::uint64_t column,
                                           std::uint64_t row) {
    for (std::uint64_t r = row + 1; r < SLOT_ROWS; ++r) {
        if (occupied(rooms, column, r)) {
            return r;
        }
    }
    return std::nullopt;
}

// Level coordinates of a room's floor edges and middle column and row.
struct Floor {
    std::uint64_t left, right, top, bottom, middle_x, middle_y;
};

Floor floor_of(const Room& room, std::uint64_t column, std::uint64_t row) {
    const std::uint64_t x0 = 9 * column + 1 + room.offset_x;
    const std::uint64_t y0 = 6 * row + 1 + room.offset_y;
    return {x0,
            x0 + room.width - 1,
            y0,
            y0 + room.height - 1,
            x0 + (room.width - 1) / 2,
            y0 + (room.height - 1) / 2};
}

TEST(GenerateLayout, LinksJoinNearestNeighboursJustOutsideTheirFloors) {
    for (const LevelKind& kind : LEVELS) {
        for (std::uint64_t seed = 0; seed < 250; ++seed) {
            SCOPED_TRACE(testing::Message() << "level " << kind.index << " seed " << seed);
            const LevelGenerator generator = generate_seeded(seed, kind);
            const RoomSlots& rooms = generator.rooms;

            // The layout graph, rebuilt from the slots, and the weights its tree must have.
            graph::Graph layout;
            std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> node_of;
            for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
                for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
                    if (occupied(rooms, c, r)) {
                        node_of[{c, r}] = layout.add_node({c, r});
                    }
                }
            }
            std::multiset<std::uint64_t> link_weights;
            std::size_t weight_four_edges = 0;
            std::vector<std::pair<std::size_t, std::size_t>> links;

            for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
                for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
                    const Room& a = rooms[c][r];
                    if (!occupied(rooms, c, r)) {
                        continue;
                    }
                    const Floor fa = floor_of(a, c, r);
                    const auto right = nearest_right(rooms, c, r);
                    if (right) {
                        const std::uint64_t weight = (*right - c) * (*right - c);
                        layout.add_edge(node_of[{c, r}], node_of[{*right, r}], weight);
                        weight_four_edges += weight == 4 ? 1 : 0;
                        if (weight == 4) {
                            ASSERT_TRUE(a.right) << "one empty slot between: always linked";
                        }
                    }
                    if (a.right) {
                        ASSERT_TRUE(right) << "a right link needs a room to the right";
                        const Floor fb = floor_of(rooms[*right][r], *right, r);
                        ASSERT_EQ(*a.right, (Connection{fa.right + 1, fa.middle_y, fb.left - 1,
                                                        fb.middle_y}));
                        link_weights.insert((*right - c) * (*right - c));
                        links.push_back({node_of[{c, r}], node_of[{*right, r}]});
                    }
                    const auto below = nearest_below(rooms, c, r);
                    if (below) {
                        const std::uint64_t weight = (*below - r) * (*below - r);
                        layout.add_edge(node_of[{c, r}], node_of[{c, *below}], weight);
                        weight_four_edges += weight == 4 ? 1 : 0;
                        if (weight == 4) {
                            ASSERT_TRUE(a.down) << "one empty slot between: always linked";
                        }
                    }
                    if (a.down) {
                        ASSERT_TRUE(below) << "a down link needs a room below";
                        const Floor fb = floor_of(rooms[c][*below], c, *below);
                        ASSERT_EQ(*a.down, (Connection{fa.middle_x, fa.bottom + 1, fb.middle_x,
                                                       fb.top - 1}));
                        link_weights.insert((*below - r) * (*below - r));
                        links.push_back({node_of[{c, r}], node_of[{c, *below}]});
                    }
                }
            }

            // Following links both ways reaches every room.
            const std::size_t n = layout.nodes().size();
            std::vector<std::vector<std::size_t>> next(n);
            for (const auto& [from, to] : links) {
                next[from].push_back(to);
                next[to].push_back(from);
            }
            std::vector<bool> seen(n, false);
            std::queue<std::size_t> queue;
            queue.push(0);
            seen[0] = true;
            while (!queue.empty()) {
                const std::size_t node = queue.front();
                queue.pop();
                for (const std::size_t other : next[node]) {
                    if (!seen[other]) {
                        seen[other] = true;
                        queue.push(other);
                    }
                }
            }
            for (std::size_t node = 0; node < n; ++node) {
                ASSERT_TRUE(seen[node]) << "room " << node << " is cut off";
            }

            // Every minimum spanning tree has the same weights; the links are such a tree
            // plus the weight-4 links it left out.
            const graph::Graph tree = graph::minimum_spanning_tree(layout);
            ASSERT_EQ(tree.edges().size(), n - 1) << "the layout graph is connected";
            std::multiset<std::uint64_t> expected;
            std::size_t tree_weight_four = 0;
            for (const graph::Edge& edge : tree.edges()) {
                if (edge.weight == 4) {
                    ++tree_weight_four;
                } else {
                    expected.insert(edge.weight);
                }
            }
            for (std::size_t i = 0; i < weight_four_edges; ++i) {
                expected.insert(4);
            }
            ASSERT_EQ(link_weights, expected);
            ASSERT_EQ(links.size(), n - 1 + weight_four_edges - tree_weight_four);
        }
    }
}

TEST(GenerateLayoutDeathTest, ALevelOutsideTheTableFindsNoRoom) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LevelGenerator::generate(4, false, true), testing::ExitedWithCode(101),
                "no room selectable!");
}

using room_fixtures::shaped;

// Artifact room in slot (0, 0), monster room in slot (2, 0), a long corridor between them
// that bends upwards, another down to the stairs-up room in slot (0, 2), and the
// stairs-down room in slot (2, 2), unlinked.
LevelGenerator small_layout(std::uint64_t level_index) {
    LevelGenerator generator;
    generator.rng = &random::thread_rng();
    generator.level_index = level_index;
    Room artifact_room = shaped(RoomType::ArtifactRoom, 0, 1, 4, 4, 1, 2);  // floor 1..4 x 2..5
    artifact_room.right = Connection{5, 3, 18, 2};
    artifact_room.down = Connection{2, 6, 3, 12};
    generator.rooms[0][0] = artifact_room;
    generator.rooms[2][0] = shaped(RoomType::MonsterRoom, 0, 0, 5, 4, 2, 1);  // floor 19..23 x 1..4
    generator.rooms[0][2] = shaped(RoomType::StairsUpRoom, 1, 0, 4, 4, 2, 2);
    generator.rooms[2][2] = shaped(RoomType::StairsDownRoom, 2, 1, 5, 4, 3, 2);
    return generator;
}

// The row (or column) where a corridor drawn with a bend turns: the last cell of its first leg.
std::uint64_t last_floor(const level::Level& level, std::uint64_t fixed, std::uint64_t first,
                         std::uint64_t last, bool along_column) {
    std::uint64_t end = first;
    for (std::uint64_t i = first; i <= last; ++i) {
        const bool floor = along_column ? level.cell_at(fixed, i) == level::CellType::Floor
                                        : level.cell_at(i, fixed) == level::CellType::Floor;
        if (!floor) {
            break;
        }
        end = i;
    }
    return end;
}

TEST(RenderLevel, PutsThingsOnFeatureCellsAndBendsCorridorsBetweenTheirEnds) {
    constexpr int LEVELS_DRAWN = 600;
    int chests = 0;
    int rats = 0;
    std::set<std::uint64_t> down_bends;
    std::set<std::uint64_t> right_bends;
    random::seed_thread_rng(40);
    for (int i = 0; i < LEVELS_DRAWN; ++i) {
        SCOPED_TRACE(i);
        const level::Level level = small_layout(1).render();

        // One chest (20 to 30 gold on the second level) or potion (6 to 9) on the feature cell.
        ASSERT_EQ(level.artifacts.size(), 1U);
        const auto* artifact = level.artifacts[0].get();
        EXPECT_EQ(artifact->get_immutable_position(), (position::Position{1, 2, 3}));
        if (const auto* chest = dynamic_cast<const artifacts::Chest*>(artifact)) {
            EXPECT_GE(chest->gold, 20U);
            EXPECT_LE(chest->gold, 30U);
            ++chests;
        } else {
            const auto* potion = dynamic_cast<const artifacts::Potion*>(artifact);
            ASSERT_NE(potion, nullptr);
            EXPECT_GE(potion->health, 6U);
            EXPECT_LE(potion->health, 9U);
        }

        // One monster of the second level's table on its feature cell.
        ASSERT_EQ(level.monsters.size(), 1U);
        const std::string_view name = level.monsters[0]->get_name();
        EXPECT_TRUE(name == "rat" || name == "snake") << name;
        rats += name == "rat" ? 1 : 0;
        EXPECT_EQ(level.monsters[0]->get_immutable_position(), (position::Position{1, 21, 2}));

        // Down from (2, 6), across at a row strictly between the ends, down to (3, 12).
        const std::uint64_t bend_row = last_floor(level, 2, 6, 12, true);
        down_bends.insert(bend_row);
        for (std::uint64_t y = 6; y <= 12; ++y) {
            EXPECT_EQ(level.cell_at(2, y) == level::CellType::Floor, y <= bend_row) << y;
            EXPECT_EQ(level.cell_at(3, y) == level::CellType::Floor, y >= bend_row) << y;
        }
        // Across from (5, 3), up at a column strictly between the ends, across to (18, 2).
        const std::uint64_t bend_column = last_floor(level, 3, 5, 18, false);
        right_bends.insert(bend_column);
        for (std::uint64_t x = 5; x <= 18; ++x) {
            EXPECT_EQ(level.cell_at(x, 3) == level::CellType::Floor, x <= bend_column) << x;
            EXPECT_EQ(level.cell_at(x, 2) == level::CellType::Floor, x >= bend_column) << x;
        }

        EXPECT_EQ(level.start, (level::Coordinates{3, 15}));
        EXPECT_EQ(level.end, (level::Coordinates{22, 15}));
        EXPECT_EQ(level.cell_at(3, 15), level::CellType::StairsUp);
        EXPECT_EQ(level.cell_at(22, 15), level::CellType::StairsDown);
        EXPECT_EQ(level.index, 1U);
        EXPECT_EQ(level.rng, &random::thread_rng());
        EXPECT_EQ(std::count(level.discovered.begin(), level.discovered.end(), 0),
                  static_cast<std::ptrdiff_t>(level::CELL_COUNT));
    }
    // Chests and potions, rats and snakes come up evenly; every bend between the ends occurs.
    EXPECT_NEAR(chests, LEVELS_DRAWN / 2, LEVELS_DRAWN / 10);
    EXPECT_NEAR(rats, LEVELS_DRAWN / 2, LEVELS_DRAWN / 10);
    EXPECT_EQ(down_bends, (std::set<std::uint64_t>{7, 8, 9, 10, 11}));
    EXPECT_EQ(right_bends.size(), 12U);
    EXPECT_EQ(*right_bends.begin(), 6U);
    EXPECT_EQ(*right_bends.rbegin(), 17U);
}

TEST(RenderLevel, ArtifactDrawOfFortyNineIsAChestAndFiftyAPotion) {
    struct Case {
        std::uint64_t draw;
        bool chest;
    };
    const Case cases[] = {{0, true}, {49, true}, {50, false}, {99, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        // A seed whose first draw of 0..=99 is the one wanted.
        std::uint64_t seed = 0;
        for (;; ++seed) {
            random::Rng probe(seed);
            if (probe.uniform_inclusive(0, 99) == c.draw) {
                break;
            }
        }
        random::seed_thread_rng(seed);
        const level::Level level = small_layout(0).render();
        ASSERT_EQ(level.artifacts.size(), 1U);
        const auto* artifact = level.artifacts[0].get();
        EXPECT_EQ(dynamic_cast<const artifacts::Chest*>(artifact) != nullptr, c.chest);
        EXPECT_EQ(dynamic_cast<const artifacts::Potion*>(artifact) != nullptr, !c.chest);
    }
}

TEST(RenderLevelDeathTest, AMonsterRoomOutsideTheTableFindsNoMonster) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(small_layout(4).render(), testing::ExitedWithCode(101), "no monster selectable!");
}

}  // namespace
}  // namespace kelvorn
