// What the terminal the environment names can show: the game at all (not on a dumb terminal), and
// which colours: 24-bit direct colour, or only the xterm 256-colour palette. Owns those choices
// from the environment's terminal names and the nearest palette entry for an RGB colour; the
// escape codes themselves belong to the encoder, reading the environment to the driver.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvorn::tui {

enum class ColourMode : std::uint8_t {
    Direct,      // RGB colours are sent as they are (38;2;r;g;b)
    Indexed256,  // RGB colours are sent as the nearest xterm 256-colour index (38;5;n)
};

// The environment settings that name the terminal, each null when unset, as the POSIX driver reads
// them once at start (a browser's page has no environment, and its terminal shows direct colour).
// They only choose a colour mode or refuse the terminal: none of their text reaches the screen.
struct ColourEnvironment {
    const char* term = nullptr;          // TERM
    const char* term_program = nullptr;  // TERM_PROGRAM
    const char* sty = nullptr;           // STY, set inside a GNU screen session
    const char* colorterm = nullptr;     // COLORTERM
};

// Why the terminal cannot show the game, or nullopt when it can. Only TERM=dumb is refused: such a
// terminal moves no cursor and shows no colours. An unset or empty TERM is taken as able.
std::optional<std::string_view> unfit_terminal(const ColourEnvironment& environment);

// Direct colour, unless the environment names a terminal known to drop or misread it: the macOS
// terminal (TERM_PROGRAM=Apple_Terminal) or GNU screen (STY set, whatever TERM says: screen
// passes on only what it understands itself). COLORTERM=truecolor or COLORTERM=24bit always means
// direct colour.
ColourMode colour_mode(const ColourEnvironment& environment);

// The xterm 256-colour index nearest to an RGB colour (smallest Euclidean distance in RGB), among
// the 6 x 6 x 6 colour cube (16-231) and the grey ramp (232-255). Indices 0-15 are never chosen:
// themes redefine them. On a tie the cube wins.
std::uint8_t nearest_xterm_index(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace kelvorn::tui
