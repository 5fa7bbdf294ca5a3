// Hand-built levels and games for the rules' tests: cells set one by one, monsters and
// artifacts placed where a test needs them. Nothing here draws a dungeon (generation has its
// own tests) or presses keys (the play loop's tests do).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "rules/artifacts.hpp"
#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/monster.hpp"
#include "rules/player.hpp"
#include "rules/position.hpp"

namespace kelvorn::fixtures {

using level::CellType;
using level::Level;

// Sets one cell.
inline void set_cell(Level& level, std::uint64_t x, std::uint64_t y, CellType type) {
    level.cells[level::cell_index(x, y)] = type;
}

// Sets every cell of the rectangle from (x0, y0) to (x1, y1), both corners included.
inline void fill(Level& level, std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
                 std::uint64_t y1, CellType type = CellType::Floor) {
    for (std::uint64_t x = x0; x <= x1; ++x) {
        for (std::uint64_t y = y0; y <= y1; ++y) {
            set_cell(level, x, y, type);
        }
    }
}

inline void discover_all(Level& level) {
    level.discovered.fill(1);
}

inline std::size_t discovered_count(const Level& level) {
    std::size_t count = 0;
    for (const auto flag : level.discovered) {
        count += flag;
    }
    return count;
}

// Solid rock, nothing discovered.
inline Level rock(std::uint64_t index = 0) {
    Level level;
    level.index = index;
    return level;
}

// Two rooms joined by a corridor:
//
//   room A: columns 2-6, rows 2-6      corridor: row 4, columns 7-9
//   room B: columns 10-14, rows 2-6
//
// `start` is (3, 4) in room A and `end` is (13, 4) in room B; their cells stay Floor
// unless a caller writes a feature there.
inline constexpr level::Coordinates TWO_ROOMS_START{3, 4};
inline constexpr level::Coordinates TWO_ROOMS_END{13, 4};

inline Level two_rooms(std::uint64_t index = 0) {
    Level level = rock(index);
    fill(level, 2, 2, 6, 6);
    fill(level, 7, 4, 9, 4);
    fill(level, 10, 2, 14, 6);
    level.start = TWO_ROOMS_START;
    level.end = TWO_ROOMS_END;
    return level;
}

// Four two-room levels linked like a generated dungeon: Start / StairsDown on the first,
// StairsUp / StairsDown on the middle two, StairsUp / Exit on the last.
inline std::vector<Level> dungeon() {
    std::vector<Level> levels;
    for (std::uint64_t i = 0; i < game::LEVEL_COUNT; ++i) {
        Level level = two_rooms(i);
        set_cell(level, level.start.x, level.start.y,
                 i == 0 ? CellType::Start : CellType::StairsUp);
        set_cell(level, level.end.x, level.end.y,
                 i + 1 == game::LEVEL_COUNT ? CellType::Exit : CellType::StairsDown);
        levels.push_back(std::move(level));
    }
    return levels;
}

inline player::Player hero(std::int16_t life = player::PLAYER_START_LIFE) {
    return player::Player("tester", life);
}

inline game::Game dungeon_game(std::int16_t life = player::PLAYER_START_LIFE) {
    return game::Game(hero(life), dungeon());
}

// Puts the player on (x, y) of level `index` and uncovers the cells around him, as a move
// there would.
inline void place(game::Game& game, std::uint64_t index, std::uint64_t x, std::uint64_t y) {
    game.player.position = {index, x, y};
    game.get_mutable_level(index).discover(game.player.position);
}

inline monster::Orc& add_monster(Level& level, monster::MonsterType type, std::uint64_t x,
                                 std::uint64_t y) {
    level.monsters.push_back(monster::create_monster_by_type(type, {level.index, x, y}));
    return dynamic_cast<monster::Orc&>(*level.monsters.back());
}

inline artifacts::Chest& add_chest(Level& level, std::uint64_t x, std::uint64_t y,
                                   std::uint64_t gold = 10) {
    auto chest = std::make_unique<artifacts::Chest>(position::Position{level.index, x, y});
    chest->gold = gold;
    auto& ref = *chest;
    level.artifacts.push_back(std::move(chest));
    return ref;
}

inline artifacts::Potion& add_potion(Level& level, std::uint64_t x, std::uint64_t y,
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

}  // namespace kelvorn::fixtures
