// Level layout and population: which rooms a level has, where they sit in the 8 x 7
// slot array, which corridors join them, and turning that layout into a playable Level
// with its stairs, monsters and artifacts. Rules of play do not belong here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dungeon/room.hpp"
#include "rules/level.hpp"
#include "rules/random.hpp"

namespace kelvorn::level_generator {

inline constexpr std::uint64_t SLOT_COLUMNS = 8;
inline constexpr std::uint64_t SLOT_ROWS = 7;
inline constexpr std::uint64_t CANDIDATE_ROOMS = 54;

using RoomSlots = std::array<std::array<room::Room, SLOT_ROWS>, SLOT_COLUMNS>;  // [column][row]

// The placement walk over slots that hold no room yet. The last room of `waiting` goes to a
// random slot; every other room, from the back of the list, goes to a free slot in the slot
// column or the slot row of the room placed before it (which one is tried first is drawn), or,
// when both are full, to any free slot, after which the walk goes on from where it was.
// `waiting` holds at most 56 rooms; an empty list places nothing and draws nothing.
void place_rooms(RoomSlots& rooms, std::vector<room::Room> waiting, random::Rng& rng);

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
