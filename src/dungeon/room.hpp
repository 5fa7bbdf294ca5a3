// Rooms and corridors: the room of one 9 x 6 slot, how a fresh room is shaped, and how
// rooms and corridors are drawn into a level's cells. Which rooms exist and where they
// go is the level generator's business.
#pragma once

#include <cstdint>
#include <optional>

#include "rules/level.hpp"
#include "rules/random.hpp"

namespace kelvorn::room {

// A slot of the level's slot array, in cells. Its last column and last row never belong to its
// room, so rooms in neighbouring slots never touch and corridors have room to run.
inline constexpr std::uint64_t SLOT_WIDTH = 9;
inline constexpr std::uint64_t SLOT_HEIGHT = 6;

// A room's floor: at least 4 x 4 cells, at most the slot less its last column and row.
inline constexpr std::uint64_t ROOM_MIN_WIDTH = 4;
inline constexpr std::uint64_t ROOM_MAX_WIDTH = SLOT_WIDTH - 1;
inline constexpr std::uint64_t ROOM_MIN_HEIGHT = 4;
inline constexpr std::uint64_t ROOM_MAX_HEIGHT = SLOT_HEIGHT - 1;

enum class RoomType : std::uint8_t {
    StartRoom = 0,
    ExitRoom = 1,
    StairsUpRoom = 2,
    StairsDownRoom = 3,
    EmptyRoom = 4,
    ArtifactRoom = 5,
    MonsterRoom = 6,
    NoRoom = 7,
};

// One corridor, first and last cell included, in level coordinates.
struct Connection {
    std::uint64_t from_x = 0;
    std::uint64_t from_y = 0;
    std::uint64_t to_x = 0;
    std::uint64_t to_y = 0;

    // Writes Floor along the corridor; a bend is drawn at random when it is 4 or more
    // cells from the start along the bend axis.
    void render(level::CellGrid& cells, random::Rng& rng) const;

    friend bool operator==(const Connection&, const Connection&) = default;
};

struct Room {
    Room() = default;
    // Random geometry (six draws), no links, type NoRoom.
    explicit Room(random::Rng& rng);

    // Walls the whole slot, then (unless NoRoom) floors the room and writes its feature
    // cell; returns the feature cell's level coordinates, (0, 0) for NoRoom.
    level::Coordinates render(level::CellGrid& cells, std::uint64_t slot_column,
                              std::uint64_t slot_row) const;

    std::optional<Connection> down;
    std::optional<Connection> right;
    std::uint64_t offset_x = 0;
    std::uint64_t offset_y = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t feature_x = 0;
    std::uint64_t feature_y = 0;
    RoomType room_type = RoomType::NoRoom;
};

}  // namespace kelvorn::room
