#include "dungeon/room.hpp"

#include <algorithm>

#include "rules/fatal.hpp"

namespace kelvorn::room {
namespace {

using level::CellType;

void set_floor(level::CellGrid& cells, std::uint64_t x, std::uint64_t y) {
    cells[level::cell_index(x, y)] = CellType::Floor;
}

void floor_column(level::CellGrid& cells, std::uint64_t x, std::uint64_t y_a, std::uint64_t y_b) {
    for (std::uint64_t y = std::min(y_a, y_b); y <= std::max(y_a, y_b); ++y) {
        set_floor(cells, x, y);
    }
}

void floor_row(level::CellGrid& cells, std::uint64_t y, std::uint64_t x_a, std::uint64_t x_b) {
    for (std::uint64_t x = std::min(x_a, x_b); x <= std::max(x_a, x_b); ++x) {
        set_floor(cells, x, y);
    }
}

// How far from `from` a corridor of length `distance` along its bend axis turns: fixed
// for short corridors (at the start for 1, one cell in for 2 and 3), otherwise anywhere
// strictly between the ends.
std::uint64_t bend_step(std::uint64_t distance, random::Rng& rng) {
    if (distance <= 3) {
        return distance / 2;
    }
    return rng.uniform_inclusive(1, distance - 1);
}

CellType feature_cell(RoomType type) {
    switch (type) {
        case RoomType::StartRoom:
            return CellType::Start;
        case RoomType::ExitRoom:
            return CellType::Exit;
        case RoomType::StairsUpRoom:
            return CellType::StairsUp;
        case RoomType::StairsDownRoom:
            return CellType::StairsDown;
        case RoomType::EmptyRoom:
        case RoomType::ArtifactRoom:
        case RoomType::MonsterRoom:
        case RoomType::NoRoom:
            break;
    }
    return CellType::Floor;
}

}  // namespace

void Connection::render(level::CellGrid& cells, random::Rng& rng) const {
    // Every cell of a corridor lies between its two ends, so checking them keeps it on the board.
    if (!level::on_board(from_x, from_y) || !level::on_board(to_x, to_y)) {
        fatal::internal_error("corridor outside the level!");
    }
    if (from_x == to_x) {
        floor_column(cells, from_x, from_y, to_y);
        return;
    }
    if (from_y == to_y) {
        floor_row(cells, from_y, from_x, to_x);
        return;
    }
    if (to_y > from_y) {
        // Down, across, down.
        const std::uint64_t bend_row = from_y + bend_step(to_y - from_y, rng);
        floor_column(cells, from_x, from_y, bend_row);
        floor_row(cells, bend_row, from_x, to_x);
        floor_column(cells, to_x, bend_row, to_y);
        return;
    }
    // Across, up, across. The layout only makes these going right; a corridor going left
    // bends the mirrored way instead of wrapping around the board.
    const std::uint64_t bend_column = to_x > from_x ? from_x + bend_step(to_x - from_x, rng)
                                                    : from_x - bend_step(from_x - to_x, rng);
    floor_row(cells, from_y, from_x, bend_column);
    floor_column(cells, bend_column, to_y, from_y);
    floor_row(cells, to_y, bend_column, to_x);
}

Room::Room(random::Rng& rng) {
    width = rng.uniform_inclusive(ROOM_MIN_WIDTH, ROOM_MAX_WIDTH);
    height = rng.uniform_inclusive(ROOM_MIN_HEIGHT, ROOM_MAX_HEIGHT);
    offset_x = rng.uniform_inclusive(0, ROOM_MAX_WIDTH - width);
    offset_y = rng.uniform_inclusive(0, ROOM_MAX_HEIGHT - height);
    const std::uint64_t column_step = rng.uniform_inclusive(1, width - 2);
    feature_x = offset_x + column_step;
    const std::uint64_t row_step = rng.uniform_inclusive(1, height - 2);
    feature_y = offset_y + row_step;
}

level::Coordinates Room::render(level::CellGrid& cells, std::uint64_t slot_column,
                                std::uint64_t slot_row) const {
    const std::uint64_t x0 = SLOT_WIDTH * slot_column + 1;
    const std::uint64_t y0 = SLOT_HEIGHT * slot_row + 1;
    if (!level::on_board(x0 + SLOT_WIDTH - 1, y0 + SLOT_HEIGHT - 1)) {
        fatal::internal_error("room slot outside the level!");
    }
    for (std::uint64_t x = x0; x < x0 + SLOT_WIDTH; ++x) {
        for (std::uint64_t y = y0; y < y0 + SLOT_HEIGHT; ++y) {
            cells[level::cell_index(x, y)] = CellType::Wall;
        }
    }
    if (room_type == RoomType::NoRoom) {
        return {0, 0};
    }
    // The floor must keep off the slot's last column and row, which belong to corridors.
    if (offset_x + width > ROOM_MAX_WIDTH || offset_y + height > ROOM_MAX_HEIGHT ||
        feature_x >= ROOM_MAX_WIDTH || feature_y >= ROOM_MAX_HEIGHT) {
        fatal::internal_error("room does not fit its slot!");
    }
    for (std::uint64_t i = 0; i < width; ++i) {
        for (std::uint64_t j = 0; j < height; ++j) {
            set_floor(cells, x0 + offset_x + i, y0 + offset_y + j);
        }
    }
    const level::Coordinates feature{x0 + feature_x, y0 + feature_y};
    cells[level::cell_index(feature.x, feature.y)] = feature_cell(room_type);
    return feature;
}

}  // namespace kelvorn::room
