// Pictures of screen frames: turns a frame into an SVG document that looks like a terminal
// showing it (a monospace grid, cell backgrounds, coloured and bold text), and writes it to a
// file. Building the frames and saying what failed belong to the tools that use it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tui/colour.hpp"
#include "tui/frame.hpp"

namespace kelvorn::svg_picture {

// The grid, in pixels: a picture is columns × CELL_WIDTH wide and rows × CELL_HEIGHT high.
inline constexpr std::size_t CELL_WIDTH = 9;
inline constexpr std::size_t CELL_HEIGHT = 18;
inline constexpr int FONT_SIZE = 15;
inline constexpr std::size_t BASELINE = 14;  // from the top of a row to the baseline of its text

// A picture cannot know the reader's terminal, so the terminal's default colours are shown as
// most terminals start: light grey text on a nearly black background.
inline constexpr std::string_view DEFAULT_FOREGROUND = "#d0d0d0";
inline constexpr std::string_view DEFAULT_BACKGROUND = "#1c1c1c";

// The colour as "#rrggbb": RGB as it is, the sixteen palette colours as xterm's defaults, and
// the terminal default as DEFAULT_FOREGROUND or DEFAULT_BACKGROUND, as `foreground` says.
std::string css_colour(tui::Colour colour, bool foreground);

// `text` made safe as XML character data and attribute values: < > & " ' become entities;
// controls (C0, DEL, C1), line and paragraph separators, U+FFFE, U+FFFF and invalid UTF-8 become
// U+FFFD, so nothing from outside the program can break the document or steer a renderer.
std::string escape_xml(std::string_view text);

// The whole document for `frame`, with `title` as its accessible title. The same frame and
// title give the same bytes. Backgrounds are one rectangle per run of equal colour in a row;
// text is one element per run of cells in one style, stretched to exactly its columns so the
// grid holds whatever monospace font the reader has. The medium shade (▒) and the light lines
// of boxes are shapes instead (a pixel checkerboard, 1-pixel strokes), so they join up from
// cell to cell in any font. A symbol in its own background's colour is not drawn. A wide symbol
// covers the blank cell after it, as on the terminal; with no blank cell to cover it shows as
// U+FFFD in one column.
std::string to_svg(const tui::Frame& frame, std::string_view title);

// Writes to_svg(frame, title) into the file at `path`, replacing it. False when it could not be
// written whole; errno then says why.
bool write_svg(const std::string& path, const tui::Frame& frame, std::string_view title);

}  // namespace kelvorn::svg_picture
