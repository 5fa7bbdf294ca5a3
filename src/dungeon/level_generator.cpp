#include "dungeon/level_generator.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "rules/artifacts.hpp"
#include "rules/fatal.hpp"
#include "rules/monster.hpp"
#include "rules/position.hpp"

namespace kelvorn::level_generator {
namespace {

using room::Connection;
using room::Room;
using room::RoomType;

// The entry of a [column][row] array for a slot, which always lies inside the array.
template <class Grid>
auto& in_slot(Grid& grid, Slot slot) {
    return grid[static_cast<std::size_t>(slot.column)][static_cast<std::size_t>(slot.row)];
}

bool is_free(const RoomSlots& rooms, std::uint64_t column, std::uint64_t row) {
    return in_slot(rooms, Slot{column, row}).room_type == RoomType::NoRoom;
}

Room take_last(std::vector<Room>& waiting) {
    Room room = waiting.back();
    waiting.pop_back();
    return room;
}

// A roll from 1 to 100 and the kind whose range on the level holds it; none found stops the
// program with `nothing_found`.
template <class Kind>
Kind roll_kind(const std::vector<constants::LevelRanges<Kind>>& table, std::uint64_t level_index,
               random::Rng& rng, const char* nothing_found) {
    const std::uint64_t roll =
        rng.uniform_inclusive(constants::LOWEST_ROLL, constants::HIGHEST_ROLL);
    std::optional<Kind> kind;
    if (level_index < table.size()) {
        kind = constants::select(table[static_cast<std::size_t>(level_index)], roll);
    }
    if (!kind) {
        fatal::internal_error(nothing_found);
    }
    return *kind;
}

}  // namespace

room::RoomType roll_room_type(const constants::RoomTypeTable& table, std::uint64_t level_index,
                              random::Rng& rng) {
    return roll_kind(table, level_index, rng, "no room selectable!");
}

monster::MonsterType roll_monster_type(const constants::MonsterTable& table,
                                       std::uint64_t level_index, random::Rng& rng) {
    return roll_kind(table, level_index, rng, "no monster selectable!");
}

namespace {

// The arrival room first, the candidates the level's table keeps, the departure room last.
// Every candidate's geometry is drawn before its roll, even when the roll discards it.
std::vector<Room> make_rooms(random::Rng& rng, std::uint64_t level_index, bool is_first,
                             bool is_last) {
    std::vector<Room> rooms;
    rooms.reserve(CANDIDATE_ROOMS + 2);

    Room arrival(rng);
    arrival.room_type = is_first ? RoomType::StartRoom : RoomType::StairsUpRoom;
    rooms.push_back(arrival);

    const constants::RoomTypeTable table = constants::get_room_type_per_level();
    for (std::uint64_t i = 0; i < CANDIDATE_ROOMS; ++i) {
        Room candidate(rng);
        const RoomType type = roll_room_type(table, level_index, rng);
        if (type == RoomType::NoRoom) {
            continue;
        }
        candidate.room_type = type;
        rooms.push_back(candidate);
    }

    Room departure(rng);
    departure.room_type = is_last ? RoomType::ExitRoom : RoomType::StairsDownRoom;
    rooms.push_back(departure);
    return rooms;
}

// A free slot in the anchor's slot column, chosen uniformly.
std::optional<Slot> free_in_column(const RoomSlots& rooms, Slot anchor, random::Rng& rng) {
    std::vector<std::uint64_t> rows;
    for (std::uint64_t row = 0; row < SLOT_ROWS; ++row) {
        if (is_free(rooms, anchor.column, row)) {
            rows.push_back(row);
        }
    }
    if (rows.empty()) {
        return std::nullopt;
    }
    rng.shuffle(std::span(rows));
    return Slot{anchor.column, rows.front()};
}

// A free slot in the anchor's slot row, chosen uniformly.
std::optional<Slot> free_in_row(const RoomSlots& rooms, Slot anchor, random::Rng& rng) {
    std::vector<std::uint64_t> columns;
    for (std::uint64_t column = 0; column < SLOT_COLUMNS; ++column) {
        if (is_free(rooms, column, anchor.row)) {
            columns.push_back(column);
        }
    }
    if (columns.empty()) {
        return std::nullopt;
    }
    rng.shuffle(std::span(columns));
    return Slot{columns.front(), anchor.row};
}

// Any free slot, in column-major order, chosen uniformly.
Slot any_free_slot(const RoomSlots& rooms, random::Rng& rng) {
    std::vector<Slot> free;
    for (std::uint64_t column = 0; column < SLOT_COLUMNS; ++column) {
        for (std::uint64_t row = 0; row < SLOT_ROWS; ++row) {
            if (is_free(rooms, column, row)) {
                free.push_back({column, row});
            }
        }
    }
    if (free.empty()) {
        fatal::internal_error("no free slot for a room!");
    }
    return free[static_cast<std::size_t>(rng.uniform_below(free.size()))];
}

// A free slot in the anchor's slot column or row, the two tried in a random order.
std::optional<Slot> free_beside(const RoomSlots& rooms, Slot anchor, random::Rng& rng) {
    const bool vertical_first = rng.uniform_below(2) == 0;
    if (vertical_first) {
        const auto in_column = free_in_column(rooms, anchor, rng);
        return in_column ? in_column : free_in_row(rooms, anchor, rng);
    }
    const auto in_row = free_in_row(rooms, anchor, rng);
    return in_row ? in_row : free_in_column(rooms, anchor, rng);
}

}  // namespace

Slot place_room(RoomSlots& rooms, Slot anchor, const room::Room& room, random::Rng& rng) {
    if (const auto beside = free_beside(rooms, anchor, rng)) {
        in_slot(rooms, *beside) = room;
        return *beside;
    }
    in_slot(rooms, any_free_slot(rooms, rng)) = room;
    return anchor;
}

void place_rooms(RoomSlots& rooms, std::vector<room::Room> waiting, random::Rng& rng) {
    if (waiting.empty()) {
        return;
    }
    const std::uint64_t first_row = rng.uniform_inclusive(0, SLOT_ROWS - 1);
    const std::uint64_t first_column = rng.uniform_inclusive(0, SLOT_COLUMNS - 1);
    Slot anchor{first_column, first_row};
    in_slot(rooms, anchor) = take_last(waiting);
    while (!waiting.empty()) {
        anchor = place_room(rooms, anchor, take_last(waiting), rng);
    }
}

namespace {

// The corridor from room `a` to room `b` below it: from just under a's floor, in its
// middle column, to just above b's floor, in b's middle column.
Connection down_link(const Room& a, Slot at_a, const Room& b, Slot at_b) {
    return {
        room::SLOT_WIDTH * at_a.column + a.offset_x + (a.width + 1) / 2,
        room::SLOT_HEIGHT * at_a.row + a.offset_y + a.height + 1,
        room::SLOT_WIDTH * at_b.column + b.offset_x + (b.width + 1) / 2,
        room::SLOT_HEIGHT * at_b.row + b.offset_y,
    };
}

// The corridor from room `a` to room `b` right of it: from just right of a's floor, in its
// middle row, to just left of b's floor, in b's middle row.
Connection right_link(const Room& a, Slot at_a, const Room& b, Slot at_b) {
    return {
        room::SLOT_WIDTH * at_a.column + a.offset_x + a.width + 1,
        room::SLOT_HEIGHT * at_a.row + a.offset_y + (a.height - 1) / 2 + 1,
        room::SLOT_WIDTH * at_b.column + b.offset_x,
        room::SLOT_HEIGHT * at_b.row + b.offset_y + (b.height - 1) / 2 + 1,
    };
}

// The layout graph's node of every occupied slot.
using NodeOfSlot = std::array<std::array<std::optional<std::size_t>, SLOT_ROWS>, SLOT_COLUMNS>;

// An edge from `node` at `from` to the nearest occupied slot in the direction
// (column_step, row_step), weighted by the squared distance in slots; none at the array's end.
void link_to_nearest(graph::Graph& layout, const NodeOfSlot& node_of, std::size_t node, Slot from,
                     std::uint64_t column_step, std::uint64_t row_step) {
    Slot at = from;
    for (std::uint64_t distance = 1;; ++distance) {
        at.column += column_step;
        at.row += row_step;
        if (at.column >= SLOT_COLUMNS || at.row >= SLOT_ROWS) {
            return;
        }
        if (const auto other = in_slot(node_of, at)) {
            layout.add_edge(node, *other, distance * distance);
            return;
        }
    }
}

// A node for every occupied slot, column by column; then, node by node, an edge to the
// nearest room on the right and one to the nearest room below.
graph::Graph layout_graph(const RoomSlots& rooms) {
    graph::Graph layout;
    NodeOfSlot node_of{};
    for (std::uint64_t column = 0; column < SLOT_COLUMNS; ++column) {
        for (std::uint64_t row = 0; row < SLOT_ROWS; ++row) {
            if (!is_free(rooms, column, row)) {
                in_slot(node_of, Slot{column, row}) = layout.add_node({column, row});
            }
        }
    }
    for (std::size_t node = 0; node < layout.nodes().size(); ++node) {
        const Slot slot = layout.nodes()[node];
        link_to_nearest(layout, node_of, node, slot, 1, 0);
        link_to_nearest(layout, node_of, node, slot, 0, 1);
    }
    return layout;
}

// A minimum spanning tree of the layout, then every link it left out that skips exactly one
// empty slot (weights are squares, so 2 to 6 means 4), lightest first.
graph::Graph chosen_links(const graph::Graph& layout) {
    graph::Graph links = graph::minimum_spanning_tree(layout);
    std::vector<graph::Edge> left_out;
    std::copy_if(
        layout.edges().begin(), layout.edges().end(), std::back_inserter(left_out),
        [&](const graph::Edge& edge) { return !links.has_edge(edge.source, edge.target); });
    std::stable_sort(
        left_out.begin(), left_out.end(),
        [](const graph::Edge& a, const graph::Edge& b) { return a.weight < b.weight; });
    for (const graph::Edge& edge : left_out) {
        if (edge.weight >= 2 && edge.weight <= 6) {
            links.add_edge(edge.source, edge.target, edge.weight);
        }
    }
    return links;
}

// The corridor from the room at `at_a` to the room at `at_b`, below it or right of it.
void connect(RoomSlots& rooms, Slot at_a, Slot at_b) {
    Room& a = in_slot(rooms, at_a);
    const Room& b = in_slot(rooms, at_b);
    if (at_a.column == at_b.column) {
        a.down = down_link(a, at_a, b, at_b);
    } else {
        a.right = right_link(a, at_a, b, at_b);
    }
}

// Joins every room to its nearest neighbour to the right and below, keeps a minimum
// spanning tree of those links plus every left-out link that skips exactly one empty
// slot, and turns them into the rooms' `down` and `right` corridors.
void link_rooms(RoomSlots& rooms) {
    const graph::Graph links = chosen_links(layout_graph(rooms));
    for (const graph::Edge& edge : links.edges()) {
        connect(rooms, links.nodes()[edge.source], links.nodes()[edge.target]);
    }
}

std::unique_ptr<artifacts::Artifact> make_artifact(position::Position at, random::Rng& rng) {
    const std::uint64_t draw = rng.uniform_inclusive(0, 99);
    if (draw < 50) {
        return std::make_unique<artifacts::Chest>(at);
    }
    return std::make_unique<artifacts::Potion>(at);
}

}  // namespace

LevelGenerator LevelGenerator::generate(std::uint64_t level_index, bool is_first, bool is_last) {
    LevelGenerator generator;
    generator.rng = &random::thread_rng();
    generator.level_index = level_index;
    random::Rng& rng = *generator.rng;

    std::vector<Room> waiting = make_rooms(rng, level_index, is_first, is_last);
    const Room empty_slot(rng);
    for (auto& column : generator.rooms) {
        column.fill(empty_slot);
    }
    place_rooms(generator.rooms, std::move(waiting), rng);
    link_rooms(generator.rooms);
    return generator;
}

level::Level LevelGenerator::render() && {
    random::Rng& random_source = rng != nullptr ? *rng : random::thread_rng();
    level::Level level;
    level.index = level_index;
    level.rng = &random::thread_rng();

    const constants::MonsterTable monster_table = constants::get_monsters_per_level();
    for (std::uint64_t column = 0; column < SLOT_COLUMNS; ++column) {
        for (std::uint64_t row = 0; row < SLOT_ROWS; ++row) {
            const Room& room = in_slot(rooms, Slot{column, row});
            const level::Coordinates feature = room.render(level.cells, column, row);
            const position::Position at{level_index, feature.x, feature.y};
            switch (room.room_type) {
                case RoomType::StartRoom:
                case RoomType::StairsUpRoom:
                    level.start = feature;
                    break;
                case RoomType::ExitRoom:
                case RoomType::StairsDownRoom:
                    level.end = feature;
                    break;
                case RoomType::ArtifactRoom:
                    level.artifacts.push_back(make_artifact(at, random_source));
                    break;
                case RoomType::MonsterRoom:
                    level.monsters.push_back(monster::create_monster_by_type(
                        roll_monster_type(monster_table, level_index, random_source), at));
                    break;
                case RoomType::EmptyRoom:
                case RoomType::NoRoom:
                    break;
            }
        }
    }

    // Corridors go in after every room, so they only ever add floor.
    for (std::uint64_t column = 0; column < SLOT_COLUMNS; ++column) {
        for (std::uint64_t row = 0; row < SLOT_ROWS; ++row) {
            const Room& room = in_slot(rooms, Slot{column, row});
            if (room.down) {
                room.down->render(level.cells, random_source);
            }
            if (room.right) {
                room.right->render(level.cells, random_source);
            }
        }
    }
    return level;
}

}  // namespace kelvorn::level_generator
