// The level layout (which rooms, in which slots, linked how) and the population step
// (monsters and artifacts on feature cells, draws in their order), on seeded generators
// and small hand-built layouts.
#include "dungeon/level_generator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <span>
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

TEST(GenerateLayout, DrawsRoomsRollsFillerAndFirstSlotInOrder) {
    const auto table = constants::get_room_type_per_level();
    for (const LevelKind& kind : LEVELS) {
        for (std::uint64_t seed = 100; seed < 160; ++seed) {
            SCOPED_TRACE(testing::Message() << "level " << kind.index << " seed " << seed);
            random::Rng replay(seed);
            // The arrival room; then each candidate's geometry before its roll; then the
            // departure room, the room copied into every slot, and the first slot, row first.
            const Room arrival(replay);
            std::map<RoomType, int> expected;
            int accepted = 0;
            for (std::uint64_t i = 0; i < level_generator::CANDIDATE_ROOMS; ++i) {
                const Room candidate(replay);
                const std::uint64_t roll = replay.uniform_inclusive(1, 100);
                const RoomType type = constants::select(table[kind.index], roll).value();
                if (type != RoomType::NoRoom) {
                    ++expected[type];
                    ++accepted;
                }
            }
            const Room departure(replay);
            const Room filler(replay);
            const std::uint64_t row = replay.uniform_inclusive(0, SLOT_ROWS - 1);
            const std::uint64_t column = replay.uniform_inclusive(0, SLOT_COLUMNS - 1);

            const LevelGenerator generator = generate_seeded(seed, kind);
            auto counts = count_types(generator.rooms);
            EXPECT_EQ(56 - counts[RoomType::NoRoom], accepted + 2);
            for (const auto& [type, count] : expected) {
                EXPECT_EQ(counts[type], count) << "type " << static_cast<int>(type);
            }
            const Room& first = generator.rooms[column][row];
            EXPECT_EQ(first.room_type, kind.departure);
            EXPECT_TRUE(same_geometry(first, departure));
            for (const auto& slot_column : generator.rooms) {
                for (const Room& room : slot_column) {
                    if (room.room_type == kind.arrival) {
                        EXPECT_TRUE(same_geometry(room, arrival));
                    }
                    if (room.room_type == RoomType::NoRoom) {
                        EXPECT_TRUE(same_geometry(room, filler));
                        EXPECT_FALSE(room.down || room.right);
                    }
                }
            }
        }
    }
}

// The placement walk replayed draw by draw. Each room after the first: a draw for the
// direction order (0 tries the slot column first), a shuffle of the free rows or columns
// of the anchor's slot column or row, or else an index into every free slot, column by
// column, which leaves the anchor where it was.
RoomSlots replayed_layout(std::uint64_t seed, const LevelKind& kind) {
    const auto table = constants::get_room_type_per_level();
    random::Rng replay(seed);
    std::vector<Room> waiting;
    Room arrival(replay);
    arrival.room_type = kind.arrival;
    waiting.push_back(arrival);
    for (std::uint64_t i = 0; i < level_generator::CANDIDATE_ROOMS; ++i) {
        Room candidate(replay);
        const std::uint64_t roll = replay.uniform_inclusive(1, 100);
        candidate.room_type = constants::select(table[kind.index], roll).value();
        if (candidate.room_type != RoomType::NoRoom) {
            waiting.push_back(candidate);
        }
    }
    Room departure(replay);
    departure.room_type = kind.departure;
    waiting.push_back(departure);
    const Room filler(replay);
    RoomSlots slots;
    for (auto& column : slots) {
        column.fill(filler);
    }

    const std::uint64_t first_row = replay.uniform_inclusive(0, SLOT_ROWS - 1);
    const std::uint64_t first_column = replay.uniform_inclusive(0, SLOT_COLUMNS - 1);
    std::pair<std::uint64_t, std::uint64_t> anchor{first_column, first_row};
    for (std::size_t i = waiting.size(); i-- > 0;) {
        if (i + 1 == waiting.size()) {
            slots[anchor.first][anchor.second] = waiting[i];
            continue;
        }
        using Slot = std::pair<std::uint64_t, std::uint64_t>;
        auto free_slots = [&](bool in_column) {
            std::vector<Slot> found;
            const std::uint64_t count = in_column ? SLOT_ROWS : SLOT_COLUMNS;
            for (std::uint64_t k = 0; k < count; ++k) {
                const Slot slot = in_column ? Slot{anchor.first, k} : Slot{k, anchor.second};
                if (!occupied(slots, slot.first, slot.second)) {
                    found.push_back(slot);
                }
            }
            return found;
        };
        const bool column_first = replay.uniform_below(2) == 0;
        std::vector<Slot> choices = free_slots(column_first);
        if (choices.empty()) {
            choices = free_slots(!column_first);
        }
        if (!choices.empty()) {
            replay.shuffle(std::span(choices));
            anchor = choices.front();
            slots[anchor.first][anchor.second] = waiting[i];
            continue;
        }
        std::vector<Slot> anywhere;
        for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
            for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
                if (!occupied(slots, c, r)) {
                    anywhere.push_back({c, r});
                }
            }
        }
        const Slot slot = anywhere.at(replay.uniform_below(anywhere.size()));
        slots[slot.first][slot.second] = waiting[i];
    }
    return slots;
}

TEST(GenerateLayout, PlacementWalkFollowsItsDraws) {
    for (const LevelKind& kind : LEVELS) {
        for (std::uint64_t seed = 0; seed < 100; ++seed) {
            SCOPED_TRACE(testing::Message() << "level " << kind.index << " seed " << seed);
            const RoomSlots expected = replayed_layout(seed, kind);
            const LevelGenerator generator = generate_seeded(seed, kind);
            for (std::uint64_t c = 0; c < SLOT_COLUMNS; ++c) {
                for (std::uint64_t r = 0; r < SLOT_ROWS; ++r) {
                    SCOPED_TRACE(testing::Message() << "slot " << c << "," << r);
                    ASSERT_EQ(generator.rooms[c][r].room_type, expected[c][r].room_type);
                    ASSERT_TRUE(same_geometry(generator.rooms[c][r], expected[c][r]));
                }
            }
        }
    }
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

TEST(RenderLevel, DrawsArtifactThenMonsterThenBendsInOrder) {
    bool saw_chest = false;
    bool saw_potion = false;
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        SCOPED_TRACE(seed);
        random::seed_thread_rng(seed);
        const level::Level level = small_layout(1).render();
        random::Rng replay(seed);

        // Artifact room: 0..=99 below 50 is a chest, then the artifact draws its amount.
        const std::uint64_t artifact_draw = replay.uniform_inclusive(0, 99);
        ASSERT_EQ(level.artifacts.size(), 1U);
        const auto* artifact = level.artifacts[0].get();
        EXPECT_EQ(artifact->get_immutable_position(), (position::Position{1, 2, 3}));
        if (artifact_draw < 50) {
            const auto* chest = dynamic_cast<const artifacts::Chest*>(artifact);
            ASSERT_NE(chest, nullptr);
            EXPECT_EQ(chest->gold, replay.uniform_inclusive(20, 30));
            saw_chest = true;
        } else {
            const auto* potion = dynamic_cast<const artifacts::Potion*>(artifact);
            ASSERT_NE(potion, nullptr);
            EXPECT_EQ(potion->health, replay.uniform_inclusive(6, 9));
            saw_potion = true;
        }

        // Monster room: a roll of 1..=100 on the second level's table.
        const std::uint64_t roll = replay.uniform_inclusive(1, 100);
        ASSERT_EQ(level.monsters.size(), 1U);
        EXPECT_EQ(level.monsters[0]->get_name(), roll <= 50 ? "rat" : "snake");
        EXPECT_EQ(level.monsters[0]->get_immutable_position(), (position::Position{1, 21, 2}));

        // The corridors last, the down link before the right link: down from row 6 to
        // the drawn row, across, down to row 12.
        const std::uint64_t bend_row = 6 + replay.uniform_inclusive(1, 5);
        for (std::uint64_t y = 6; y <= 12; ++y) {
            EXPECT_EQ(level.cell_at(2, y) == level::CellType::Floor, y <= bend_row) << y;
            EXPECT_EQ(level.cell_at(3, y) == level::CellType::Floor, y >= bend_row) << y;
        }
        // Across from column 5, up at the drawn column, across to 18.
        const std::uint64_t bend = 5 + replay.uniform_inclusive(1, 12);
        for (std::uint64_t x = 5; x <= 18; ++x) {
            const bool on_row_3 = x <= bend;
            EXPECT_EQ(level.cell_at(x, 3) == level::CellType::Floor, on_row_3 || x >= 19) << x;
            EXPECT_EQ(level.cell_at(x, 2),
                      x >= bend ? level::CellType::Floor : level::CellType::Wall)
                << x;
        }

        EXPECT_EQ(level.start, (level::Coordinates{3, 15}));
        EXPECT_EQ(level.end, (level::Coordinates{22, 15}));
        EXPECT_EQ(level.cell_at(3, 15), level::CellType::StairsUp);
        EXPECT_EQ(level.cell_at(22, 15), level::CellType::StairsDown);
        EXPECT_EQ(level.index, 1U);
        EXPECT_EQ(level.rng, &random::thread_rng());
        for (const std::uint8_t flag : level.discovered) {
            ASSERT_EQ(flag, 0);
        }
    }
    EXPECT_TRUE(saw_chest);
    EXPECT_TRUE(saw_potion);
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
