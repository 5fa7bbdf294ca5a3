// The map view: the level the player stands on, one screen cell per grid cell, undiscovered cells
// shaded, monsters and artifacts over their cells and the player over everything. It reads the
// game and changes nothing; the panels around it belong to the play screen.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "rules/game.hpp"
#include "rules/level.hpp"
#include "tui/colour.hpp"
#include "tui/frame.hpp"

namespace kelvorn::level_widget {

// Walls are solid blocks of this colour (symbol and background alike).
inline constexpr tui::Colour WALL_COLOUR = tui::Colour::rgb(140, 34, 0);

// How a cell type shows on the map.
struct CellLook {
    std::string_view symbol;
    tui::Colour fg;
    tui::Colour bg;
};

inline constexpr std::size_t CELL_TYPE_COUNT = 7;  // Start ... Undiscovered

// The map's one table of symbols and colours, indexed by the cell type's value: the map view
// draws from it and kelvorn-map prints from it.
inline constexpr std::array<CellLook, CELL_TYPE_COUNT> CELL_LOOKS = {{
    {"\u03b1", tui::WHITE, tui::BLACK},  // Start: α
    {"\u03a9", tui::WHITE, tui::BLACK},  // Exit: Ω
    {"#", WALL_COLOUR, WALL_COLOUR},     // Wall
    {" ", WALL_COLOUR, tui::BLACK},      // Floor
    {">", tui::WHITE, tui::BLACK},       // StairsDown
    {"<", tui::WHITE, tui::BLACK},       // StairsUp
    {"\u2592", tui::GREY, tui::BLACK},   // Undiscovered: ▒
}};
static_assert(static_cast<std::size_t>(level::CellType::Undiscovered) + 1 == CELL_TYPE_COUNT);

constexpr const CellLook& look_of(level::CellType type) {
    return CELL_LOOKS[static_cast<std::size_t>(type)];
}

inline constexpr std::string_view PLAYER_SYMBOL = "8";
inline constexpr tui::Colour PLAYER_COLOUR = tui::LIGHT_RED;

// Draws the player's current level into `area`: grid cell (x, y) at (area.x + x, area.y + y).
// Cells of the area beyond the 73 x 43 grid stay untouched; an area smaller than the grid (or
// reaching past the frame) clips it, and the player's symbol is skipped when it falls outside.
//
// Per cell, as far as the player knows it: undiscovered cells show the shade and nothing that
// stands on them; on a discovered cell the last monster of the level's list standing there wins,
// else the last artifact (drawn bold), else the cell's own type. The player's "8" goes on last and
// keeps the cell's attributes, so it is bold over an artifact. No write clears an attribute.
// Dead monsters and collected artifacts are drawn while the level still lists them.
//
// Cost: one pass over the grid, one over the monsters and one over the artifacts; nothing is
// allocated, so a frame costs the same whatever the level holds.
void render(tui::Rect area, tui::Frame& frame, const game::Game& game);

}  // namespace kelvorn::level_widget
