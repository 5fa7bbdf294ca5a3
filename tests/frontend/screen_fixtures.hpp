// Hand-built games and frame readers for the screens' and the loop's tests: small levels whose
// cells, monsters and artifacts sit exactly where a test needs them (placed with the rules' test
// fixtures). No dungeon is generated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../core/fixtures.hpp"
#include "rules/artifacts.hpp"
#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/monster.hpp"
#include "rules/player.hpp"
#include "tui/frame.hpp"

namespace kelvorn::screen_fixtures {

// Cells, monsters, artifacts and potions are placed as in the rules' tests.
using namespace kelvorn::fixtures;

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

// Wide cells that the terminal could not show across two columns: each needs the blank cell
// after it in its row to cover. As "x,y" positions.
inline std::vector<std::string> wide_cells_without_cover(const tui::Frame& frame) {
    std::vector<std::string> found;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const tui::Cell* next = frame.cell(x + 1, y);
            if (at(frame, x, y).wide() && (next == nullptr || !next->blank())) {
                found.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
    return found;
}

// A foreground that reads on black whatever the terminal's theme: a colour the game names
// (the terminal default is black on a light theme), and a light one.
inline bool reads_on_black(tui::Colour fg) {
    switch (fg.kind) {
        case tui::Colour::Kind::Default:
            return false;
        case tui::Colour::Kind::Palette:
            return fg.index == 7 || fg.index > 8;  // grey, and the bright colours but dark grey
        case tui::Colour::Kind::Rgb:
            return fg.r + fg.g + fg.b >= 3 * 128;
    }
    return false;
}

// The cells of `area` that show something (not blank) on black that a light theme would hide,
// as "x,y" positions.
inline std::vector<std::string> unreadable_on_black(const tui::Frame& frame, tui::Rect area) {
    std::vector<std::string> found;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const tui::Cell& cell = at(frame, x, y);
            if (!cell.blank() && cell.bg == tui::BLACK && !reads_on_black(cell.fg)) {
                found.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
    return found;
}

}  // namespace kelvorn::screen_fixtures
