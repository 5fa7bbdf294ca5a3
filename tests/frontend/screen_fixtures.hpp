// Hand-built games and frame readers for the screens' and the loop's tests: small levels whose
// cells, monsters and artifacts sit exactly where a test needs them. No dungeon is generated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rules/artifacts.hpp"
#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/monster.hpp"
#include "rules/player.hpp"
#include "tui/frame.hpp"

namespace kelvorn::screen_fixtures {

using level::CellType;

inline void set_cell(level::Level& level, std::uint64_t x, std::uint64_t y, CellType type) {
    level.cells[level::cell_index(x, y)] = type;
}

inline void fill(level::Level& level, std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                 std::uint64_t y1, CellType type = CellType::Floor) {
    for (std::uint64_t x = x0; x <= x1; ++x) {
        for (std::uint64_t y = y0; y <= y1; ++y) {
            set_cell(level, x, y, type);
        }
    }
}

inline void set_discovered(level::Level& level, std::uint64_t x, std::uint64_t y, bool seen) {
    level.discovered[level::cell_index(x, y)] = seen ? 1 : 0;
}

// One level: a room over columns 10-30 and rows 5-15, `start` at (12, 10), `end` at (28, 10)
// (StairsDown, or Exit on the last level). Nothing discovered yet.
inline level::Level room_level(std::uint64_t index, bool last) {
    level::Level level;
    level.index = index;
    fill(level, 10, 5, 30, 15);
    level.start = {12, 10};
    level.end = {28, 10};
    set_cell(level, 12, 10, index == 0 ? CellType::Start : CellType::StairsUp);
    set_cell(level, 28, 10, last ? CellType::Exit : CellType::StairsDown);
    return level;
}

// Four such levels; the player stands on the first level's start with the cells around it seen.
inline game::Game room_game(std::string name = "tester") {
    std::vector<level::Level> levels;
    for (std::uint64_t i = 0; i < game::LEVEL_COUNT; ++i) {
        levels.push_back(room_level(i, i + 1 == game::LEVEL_COUNT));
    }
    return game::Game(player::Player(name, player::PLAYER_START_LIFE), std::move(levels));
}

inline monster::Orc& add_monster(level::Level& level, monster::MonsterType type, std::uint64_t x,
                                 std::uint64_t y) {
    level.monsters.push_back(monster::create_monster_by_type(type, {level.index, x, y}));
    return dynamic_cast<monster::Orc&>(*level.monsters.back());
}

inline artifacts::Chest& add_chest(level::Level& level, std::uint64_t x, std::uint64_t y) {
    auto chest = std::make_unique<artifacts::Chest>(position::Position{level.index, x, y});
    auto& ref = *chest;
    level.artifacts.push_back(std::move(chest));
    return ref;
}

inline artifacts::Potion& add_potion(level::Level& level, std::uint64_t x, std::uint64_t y,
                                     std::uint64_t health) {
    auto potion = std::make_unique<artifacts::Potion>(position::Position{level.index, x, y});
    potion->health = health;
    auto& ref = *potion;
    level.artifacts.push_back(std::move(potion));
    return ref;
}

inline artifacts::Potion potion_worth(std::uint64_t health) {
    artifacts::Potion potion(position::Position{});
    potion.health = health;
    return potion;
}

// The symbols of `width` cells of row y from column x (cells outside the frame are skipped).
inline std::string row_text(const tui::Frame& frame, int x, int y, int width) {
    std::string text;
    for (int i = 0; i < width; ++i) {
        if (const tui::Cell* cell = frame.cell(x + i, y)) {
            text += cell->symbol();
        }
    }
    return text;
}

// The whole row y.
inline std::string row_text(const tui::Frame& frame, int y) {
    return row_text(frame, 0, y, frame.width());
}

inline std::string rtrim(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

inline const tui::Cell& at(const tui::Frame& frame, int x, int y) {
    return *frame.cell(x, y);
}

}  // namespace kelvorn::screen_fixtures
