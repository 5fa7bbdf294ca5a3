// The board of one dungeon level (its cells, what the player has discovered, its
// monsters and artifacts) and the level's operations: what stands on a cell, uncovering
// the map, the player's wall rule and the monster tick. Generation lives in `dungeon/`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "rules/artifacts.hpp"
#include "rules/message_log.hpp"
#include "rules/monster.hpp"
#include "rules/position.hpp"
#include "rules/random.hpp"
#include "rules/tick.hpp"

namespace kelvorn::player {
struct Player;
}

namespace kelvorn::level {

inline constexpr std::uint64_t LEVEL_WIDTH = 73;
inline constexpr std::uint64_t LEVEL_HEIGHT = 43;
inline constexpr std::size_t CELL_COUNT = LEVEL_WIDTH * LEVEL_HEIGHT;

enum class CellType : std::uint8_t {
    Start = 0,
    Exit = 1,
    Wall = 2,
    Floor = 3,
    StairsDown = 4,
    StairsUp = 5,
    Undiscovered = 6,  // never stored: what queries report for unseen cells
};

// Both per-cell layers are column-major: cell (x, y) is entry x · 43 + y.
constexpr std::size_t cell_index(std::uint64_t x, std::uint64_t y) {
    return static_cast<std::size_t>(x * LEVEL_HEIGHT + y);
}

constexpr bool on_board(std::uint64_t x, std::uint64_t y) {
    return x < LEVEL_WIDTH && y < LEVEL_HEIGHT;
}

using CellGrid = std::array<CellType, CELL_COUNT>;

// A fresh grid: every cell is rock.
CellGrid walls();

struct Coordinates {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    friend bool operator==(const Coordinates&, const Coordinates&) = default;
};

// What stands on one cell as far as the player knows. The pointers stay valid only
// until the level's lists next change.
struct LevelElement {
    monster::Monster* monster = nullptr;
    std::optional<CellType> cell;  // none off the board; Undiscovered while unseen
    artifacts::Artifact* artifact = nullptr;
};

struct Level {
    std::vector<std::unique_ptr<monster::Monster>> monsters;
    std::vector<std::unique_ptr<artifacts::Artifact>> artifacts;
    random::Rng* rng = &random::thread_rng();
    std::uint64_t index = 0;
    Coordinates start;  // where the level is entered from above
    Coordinates end;    // where it is left downwards (the exit on the last level)
    std::array<std::uint8_t, CELL_COUNT> discovered{};
    CellGrid cells = walls();

    CellType cell_at(std::uint64_t x, std::uint64_t y) const { return cells[cell_index(x, y)]; }
    bool is_discovered(std::uint64_t x, std::uint64_t y) const {
        return discovered[cell_index(x, y)] != 0;
    }

    // The monster (last in the list), cell type and artifact (last in the list) at (x, y).
    LevelElement get_element(std::int16_t x, std::int16_t y) const;
    // Uncovers the 3 x 3 block around the position and four short rays that stop at walls.
    void discover(const position::Position& position);
    // The player's wall rule: true when his step (dx, dy), in 16-bit arithmetic, stays on the
    // board and does not hit rock, whether or not the rock has been seen.
    bool can_player_move(const player::Player& player, std::int16_t dx, std::int16_t dy) const;
    // One tick: drop one collected artifact, let due monsters step (and attack), drop one
    // dead monster. A monster with no free neighbour waits out the tick without drawing.
    void update(tick::Tick tick, player::Player& player, message_log::MessageLog& messages);
};

}  // namespace kelvorn::level
