// kelvorn-map: builds a whole game the way the game does and prints its four levels as
// text, so a person or a test can look at a dungeon. `--seed N` makes it repeatable;
// `--svg FILE` writes a picture of the levels, uncovered, as the map view draws them.

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/level_widget.hpp"
#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"
#include "svg_picture.hpp"
#include "tui/frame.hpp"
#include "tui/text.hpp"

namespace {

using kelvorn::level::CellType;
using kelvorn::level::Level;

constexpr std::string_view USAGE =
    "usage: kelvorn-map [--seed N] [--svg FILE]  (prints the game's four levels, numbered 1 to "
    "4, or with --svg writes their picture to FILE; without --seed the seed comes from the "
    "system and is printed first)";

constexpr std::string_view LEGEND =
    "Each level: a line 'level L start X Y end X Y monsters M artifacts A', then 43 rows of 73\n"
    "cells: # wall, . floor, \xce\xb1 start, \xce\xa9 exit, > stairs down, < stairs up, C chest,\n"
    "P potion, and a monster's own symbol (a monster over an artifact shows the monster).\n"
    "The picture (--svg) shows the four levels one under the other, every cell uncovered, in the\n"
    "play screen's colours; the player's 8 stands on the first level's start.\n";

struct Options {
    std::optional<std::uint64_t> seed;
    std::optional<std::string> svg;  // the picture's file
    bool help = false;
};

// A decimal number of at most 64 bits, digits only.
std::optional<std::uint64_t> parse_seed(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// One `--name value` pair into the options: false for an unknown or repeated name or a bad
// value (a file name may not be empty nor look like an option).
bool take_option(Options& options, std::string_view name, std::string_view value) {
    if (name == "--seed" && !options.seed) {
        options.seed = parse_seed(value);
        return options.seed.has_value();
    }
    if (name == "--svg" && !options.svg && !value.empty() && value[0] != '-') {
        options.svg = std::string(value);
        return true;
    }
    return false;
}

std::optional<Options> parse_arguments(const std::vector<std::string_view>& arguments) {
    Options options;
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        options.help = true;
        return options;
    }
    if (arguments.size() % 2 != 0) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        if (!take_option(options, arguments[i], arguments[i + 1])) {
            return std::nullopt;
        }
    }
    return options;
}

// The map view's symbol of the cell, but a floor as '.', which text shows better than a blank.
std::string_view cell_glyph(CellType cell) {
    return cell == CellType::Floor ? "." : kelvorn::level_widget::look_of(cell).symbol;
}

// A monster or artifact symbol, if it is one visible ASCII character; '?' otherwise, so
// the grid keeps its shape and nothing odd reaches the terminal.
std::string_view thing_glyph(std::string_view symbol) {
    if (symbol.size() == 1 && symbol[0] > ' ' && symbol[0] < 0x7f) {
        return symbol;
    }
    return "?";
}

void print_level(std::string& out, const Level& level) {
    out += "level " + std::to_string(level.index + 1) + " start " + std::to_string(level.start.x) +
           ' ' + std::to_string(level.start.y) + " end " + std::to_string(level.end.x) + ' ' +
           std::to_string(level.end.y) + " monsters " + std::to_string(level.monsters.size()) +
           " artifacts " + std::to_string(level.artifacts.size()) + '\n';

    std::vector<std::string_view> glyphs(kelvorn::level::CELL_COUNT);
    for (std::uint64_t x = 0; x < kelvorn::level::LEVEL_WIDTH; ++x) {
        for (std::uint64_t y = 0; y < kelvorn::level::LEVEL_HEIGHT; ++y) {
            glyphs[kelvorn::level::cell_index(x, y)] = cell_glyph(level.cell_at(x, y));
        }
    }
    // Artifacts first, then monsters over them; later entries win, as on the play screen.
    for (const auto& artifact : level.artifacts) {
        const auto& at = artifact->get_immutable_position();
        if (kelvorn::level::on_board(at.x, at.y)) {
            glyphs[kelvorn::level::cell_index(at.x, at.y)] =
                thing_glyph(artifact->get_representation().symbol);
        }
    }
    for (const auto& monster : level.monsters) {
        const auto& at = monster->get_immutable_position();
        if (kelvorn::level::on_board(at.x, at.y)) {
            glyphs[kelvorn::level::cell_index(at.x, at.y)] =
                thing_glyph(monster->get_representation().symbol);
        }
    }

    for (std::uint64_t y = 0; y < kelvorn::level::LEVEL_HEIGHT; ++y) {
        for (std::uint64_t x = 0; x < kelvorn::level::LEVEL_WIDTH; ++x) {
            out += glyphs[kelvorn::level::cell_index(x, y)];
        }
        out += '\n';
    }
}

constexpr auto PICTURE_WIDTH = static_cast<std::uint16_t>(kelvorn::level::LEVEL_WIDTH);
constexpr auto LEVEL_ROWS = static_cast<std::uint16_t>(kelvorn::level::LEVEL_HEIGHT + 1);

// The four levels one under the other, each below a caption row, every cell uncovered and drawn
// by the map view itself. The player's 8 shows only where he stands; on the other levels he is
// put beyond the grid's right edge, where the map view does not draw him.
kelvorn::tui::Frame map_picture(kelvorn::game::Game& game, std::uint64_t seed) {
    const kelvorn::position::Position where = game.player.position;
    kelvorn::tui::Frame frame(PICTURE_WIDTH,
                              static_cast<std::uint16_t>(LEVEL_ROWS * game.levels.size()));
    for (std::size_t index = 0; index < game.levels.size(); ++index) {
        Level& level = game.levels[index];
        level.discovered.fill(1);
        game.player.position = where;
        if (index != where.level) {
            game.player.position = {index, kelvorn::level::LEVEL_WIDTH, 0};
        }
        const auto top = static_cast<std::uint16_t>(index * LEVEL_ROWS);
        const std::string caption = "level " + std::to_string(index + 1) + " of " +
                                    std::to_string(game.levels.size()) + ", seed " +
                                    std::to_string(seed);
        kelvorn::tui::draw_text(frame, {0, top, PICTURE_WIDTH, 1}, caption);
        kelvorn::level_widget::render(
            {0, static_cast<std::uint16_t>(top + 1), PICTURE_WIDTH, LEVEL_ROWS - 1}, frame, game);
    }
    game.player.position = where;
    return frame;
}

// The picture of the game's levels into `path`; false (with a message) when it cannot be
// written. The path is not repeated in the message: it could hold anything.
bool write_picture(const std::string& path, kelvorn::game::Game& game, std::uint64_t seed) {
    if (kelvorn::svg_picture::write_svg(
            path, map_picture(game, seed),
            "kelvorn-map: the four levels of seed " + std::to_string(seed))) {
        return true;
    }
    const int error = errno;
    std::fprintf(stderr, "kelvorn-map: cannot write the picture: %s\n", std::strerror(error));
    return false;
}

// What the options ask for: the levels as text into `out`, or their picture into its file.
bool make_map(const Options& options, std::string& out) {
    std::uint64_t seed = 0;
    if (options.seed) {
        seed = *options.seed;
    } else {
        seed = kelvorn::random::os_seed();
        out += "seed " + std::to_string(seed) + '\n';
    }
    kelvorn::random::seed_thread_rng(seed);
    kelvorn::game::Game game(kelvorn::player::Player("map", kelvorn::player::PLAYER_START_LIFE));
    if (options.svg) {
        return write_picture(*options.svg, game, seed);
    }
    for (const Level& level : game.levels) {
        print_level(out, level);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::optional<Options> options = parse_arguments(arguments);
    if (!options) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(USAGE.size()), USAGE.data());
        return 2;
    }

    std::string out;
    bool made = true;
    if (options->help) {
        out.append(USAGE).append("\n").append(LEGEND);
    } else {
        made = make_map(*options, out);
    }

    const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    if (!written || std::fflush(stdout) != 0) {
        std::fputs("kelvorn-map: cannot write the map\n", stderr);
        return 1;
    }
    return made ? 0 : 1;
}
