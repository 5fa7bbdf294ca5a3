// kelvorn-map: builds a whole game the way the game does and prints its four levels as
// text, so a person or a test can look at a dungeon. `--seed N` makes it repeatable.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"

namespace {

using kelvorn::level::CellType;
using kelvorn::level::Level;

constexpr std::string_view USAGE =
    "usage: kelvorn-map [--seed N]  (prints the game's four levels, numbered 1 to 4; "
    "without --seed the seed comes from the system and is printed first)";

constexpr std::string_view LEGEND =
    "Each level: a line 'level L start X Y end X Y monsters M artifacts A', then 43 rows of 73\n"
    "cells: # wall, . floor, \xce\xb1 start, \xce\xa9 exit, > stairs down, < stairs up, C chest,\n"
    "P potion, and a monster's own symbol (a monster over an artifact shows the monster).\n";

struct Options {
    std::optional<std::uint64_t> seed;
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

std::optional<Options> parse_arguments(const std::vector<std::string_view>& arguments) {
    Options options;
    if (arguments.empty()) {
        return options;
    }
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        options.help = true;
        return options;
    }
    if (arguments.size() == 2 && arguments[0] == "--seed") {
        options.seed = parse_seed(arguments[1]);
        if (options.seed) {
            return options;
        }
    }
    return std::nullopt;
}

std::string_view cell_glyph(CellType cell) {
    switch (cell) {
        case CellType::Start:
            return "\xce\xb1";  // α
        case CellType::Exit:
            return "\xce\xa9";  // Ω
        case CellType::Floor:
            return ".";
        case CellType::StairsDown:
            return ">";
        case CellType::StairsUp:
            return "<";
        case CellType::Wall:
        case CellType::Undiscovered:
            break;
    }
    return "#";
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::optional<Options> options = parse_arguments(arguments);
    if (!options) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(USAGE.size()), USAGE.data());
        return 2;
    }

    std::string out;
    if (options->help) {
        out.append(USAGE).append("\n").append(LEGEND);
    } else {
        std::uint64_t seed = 0;
        if (options->seed) {
            seed = *options->seed;
        } else {
            seed = kelvorn::random::os_seed();
            out += "seed " + std::to_string(seed) + '\n';
        }
        kelvorn::random::seed_thread_rng(seed);
        const kelvorn::game::Game game(
            kelvorn::player::Player("map", kelvorn::player::PLAYER_START_LIFE));
        for (const Level& level : game.levels) {
            print_level(out, level);
        }
    }

    const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    if (!written || std::fflush(stdout) != 0) {
        std::fputs("kelvorn-map: cannot write the map\n", stderr);
        return 1;
    }
    return 0;
}
