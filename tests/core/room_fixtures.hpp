// Rooms of a chosen shape for the dungeon's tests, where a random one would hide the case.
#pragma once

#include <cstdint>

#include "dungeon/room.hpp"

namespace kelvorn::room_fixtures {

inline room::Room shaped(room::RoomType type, std::uint64_t offset_x, std::uint64_t offset_y,
                         std::uint64_t width, std::uint64_t height, std::uint64_t feature_x,
                         std::uint64_t feature_y) {
    room::Room room;
    room.room_type = type;
    room.offset_x = offset_x;
    room.offset_y = offset_y;
    room.width = width;
    room.height = height;
    room.feature_x = feature_x;
    room.feature_y = feature_y;
    return room;
}

}  // namespace kelvorn::room_fixtures
