// Level layout and population: which rooms a level has, where they sit in the 8 x 7
// slot array, which corridors join them, and turning that layout into a playable Level
// with its stairs, monsters and artifacts. Rules of play do not belong here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dungeon/constants.hpp"
#include "dungeon/graph.hpp"
#include "dungeon/room.hpp"
#include "rules/level.hpp"
#include "rules/random.hpp"

namespace kelvorn::level_generator {

inline constexpr std::uint64_t SLOT_COLUMNS = 8;
inline constexpr std::uint64_t SLOT_ROWS = 7;
inline constexpr std::uint64_t CANDIDATE_ROOMS = 54;

// The slots tile the level's grid but for its first column and first row.
static_assert(SLOT_COLUMNS * room::SLOT_WIDTH + 1 == level::LEVEL_WIDTH);  // 8 x 9 + 1 = 73
static_assert(SLOT_ROWS * room::SLOT_HEIGHT + 1 == level::LEVEL_HEIGHT);   // 7 x 6 + 1 = 43
static_assert(CANDIDATE_ROOMS + 2 == SLOT_COLUMNS * SLOT_ROWS);  // with the two fixed rooms

using RoomSlots = std::array<std::array<room::Room, SLOT_ROWS>, SLOT_COLUMNS>;  // [column][row]

// A slot of the array: its column and row.
using Slot = graph::Node;

// The placement walk over slots that hold no room yet. The last room of `waiting` goes to a
// random slot, the walk's first anchor; every other room, from the back of the list, is placed
// from the anchor by `place_room`. `waiting` holds at most 56 rooms; an empty list places nothing
// and draws nothing.
void place_rooms(RoomSlots& rooms, std::vector<room::Room> waiting, random::Rng& rng);

// One step of the placement walk: `room` goes to a free slot of the anchor's slot column or slot
// row (which of the two is tried first is drawn, and the slot in it), and that slot becomes the
// anchor. When both are full it goes to any free slot, drawn uniformly, and the anchor stays where
// it was. Returns the anchor the walk goes on from. A full array stops the program.
Slot place_room(RoomSlots& rooms, Slot anchor, const room::Room& room, random::Rng& rng);

// The type a candidate room takes: a roll from 1 to 100 looked up in the level's entry of
// `table`. No entry for the level, or no range holding the roll, stops the program with
// "no room selectable!".
room::RoomType roll_room_type(const constants::RoomTypeTable& table, std::uint64_t level_index,
                              random::Rng& rng);

// The kind of a monster room's monster, the same way ("no monster selectable!").
monster::MonsterType roll_monster_type(const constants::MonsterTable& table,
                                       std::uint64_t level_index, random::Rng& rng);

struct LevelGenerator {
    // Places the arrival room, up to 54 candidates and the departure room, and links them.
    static LevelGenerator generate(std::uint64_t level_index, bool is_first, bool is_last);
    // Draws rooms and corridors and populates monster and artifact rooms.
    level::Level render() &&;

    RoomSlots rooms;
    random::Rng* rng = nullptr;
    std::uint64_t level_index = 0;
};

}  // namespace kelvorn::level_generator
