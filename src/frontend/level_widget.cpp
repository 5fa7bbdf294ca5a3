#include "frontend/level_widget.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "rules/fatal.hpp"
#include "rules/level.hpp"

namespace kelvorn::level_widget {
namespace {

using level::CellType;

// The look of each cell type as a prepared cell, indexed by its value; built once so the grid
// pass only copies.
const std::array<tui::Cell, CELL_TYPE_COUNT>& terrain_cells() {
    static const std::array<tui::Cell, CELL_TYPE_COUNT> cells = [] {
        std::array<tui::Cell, CELL_TYPE_COUNT> prepared;
        for (std::size_t i = 0; i < CELL_TYPE_COUNT; ++i) {
            prepared[i].set_symbol(CELL_LOOKS[i].symbol);
            prepared[i].fg = CELL_LOOKS[i].fg;
            prepared[i].bg = CELL_LOOKS[i].bg;
        }
        return prepared;
    }();
    return cells;
}

// Symbol and colours from `look`; the cell's attributes stay as they are.
void paint(tui::Cell& cell, const tui::Cell& look) {
    const bool bold = cell.bold;
    cell = look;
    cell.bold = bold;
}

// The part of the grid that the area shows.
struct Window {
    tui::Rect area;
    std::uint64_t columns;
    std::uint64_t rows;

    bool shows(std::uint64_t x, std::uint64_t y) const { return x < columns && y < rows; }
};

// Draws a monster's or an artifact's representation on its cell unless a thing later in the lists
// (or a monster, for artifacts) already took the cell. Gives the cell drawn, if any.
template <class Thing>
tui::Cell* draw_thing(const Thing& thing, const level::Level& level, const Window& window,
                      std::bitset<level::CELL_COUNT>& taken, tui::Frame& frame) {
    const position::Position& at = thing.get_immutable_position();
    if (at.level != level.index || !level::on_board(at.x, at.y) || !window.shows(at.x, at.y) ||
        !level.is_discovered(at.x, at.y)) {
        return nullptr;
    }
    const std::size_t index = level::cell_index(at.x, at.y);
    if (taken.test(index)) {
        return nullptr;
    }
    taken.set(index);
    tui::Cell* cell =
        frame.cell(window.area.x + static_cast<int>(at.x), window.area.y + static_cast<int>(at.y));
    if (cell == nullptr) {
        return nullptr;
    }
    const monster::Representation look = thing.get_representation();
    const bool bold = cell->bold;
    cell->set_symbol(look.symbol);
    cell->fg = tui::Colour::palette(look.color);
    cell->bg = tui::BLACK;
    cell->bold = bold;
    return cell;
}

}  // namespace

void render(tui::Rect area, tui::Frame& frame, const game::Game& game) {
    const position::Position& player = game.player.position;
    if (player.level >= game.levels.size()) {
        fatal::internal_error("the player stands on a level that does not exist!");
    }
    const level::Level& level = game.levels[player.level];
    const Window window{area, std::min<std::uint64_t>(area.width, level::LEVEL_WIDTH),
                        std::min<std::uint64_t>(area.height, level::LEVEL_HEIGHT)};

    // The cells themselves, as far as the player has seen them; row by row, clipped to the frame.
    const auto& terrain = terrain_cells();
    const tui::Cell& undiscovered = terrain[static_cast<std::size_t>(CellType::Undiscovered)];
    const std::uint64_t columns = std::min<std::uint64_t>(
        window.columns, frame.width() > area.x ? frame.width() - area.x : 0);
    const std::uint64_t rows =
        std::min<std::uint64_t>(window.rows, frame.height() > area.y ? frame.height() - area.y : 0);
    for (std::uint64_t y = 0; y < rows; ++y) {
        tui::Cell* row = frame.cell(area.x, area.y + static_cast<int>(y));
        for (std::uint64_t x = 0; x < columns; ++x) {
            const std::size_t index = level::cell_index(x, y);
            paint(row[x], level.discovered[index] != 0
                              ? terrain[static_cast<std::size_t>(level.cells[index])]
                              : undiscovered);
        }
    }

    // What stands on discovered cells: walking each list from its end, the first thing to reach a
    // cell is the last one listed there, and monsters go before artifacts.
    std::bitset<level::CELL_COUNT> taken;
    for (auto it = level.monsters.rbegin(); it != level.monsters.rend(); ++it) {
        draw_thing(**it, level, window, taken, frame);
    }
    for (auto it = level.artifacts.rbegin(); it != level.artifacts.rend(); ++it) {
        if (tui::Cell* cell = draw_thing(**it, level, window, taken, frame)) {
            cell->bold = true;
        }
    }

    // The player, over everything.
    if (window.shows(player.x, player.y)) {
        frame.put(area.x + static_cast<int>(player.x), area.y + static_cast<int>(player.y),
                  PLAYER_SYMBOL, PLAYER_COLOUR, tui::BLACK);
    }
}

}  // namespace kelvorn::level_widget
