// Whether the terminal the environment names can show the game and in which colour mode, and the
// xterm 256-colour index that stands in for an RGB colour where direct colour is not understood.
#include "tui/colour_mode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace kelvorn::tui {
namespace {

TEST(ColourMode, ChosenFromTheTerminalsNames) {
    struct Case {
        std::string_view name;
        ColourEnvironment environment;
        ColourMode mode;
    };
    constexpr ColourMode DIRECT = ColourMode::Direct;
    constexpr ColourMode INDEXED = ColourMode::Indexed256;
    const char* const session = "4242.pts-1.host";
    const Case cases[] = {
        {"nothing set", {}, DIRECT},
        {"an ordinary terminal", {"xterm-256color", nullptr, nullptr, nullptr}, DIRECT},
        {"the macOS terminal", {"xterm-256color", "Apple_Terminal", nullptr, nullptr}, INDEXED},
        {"the macOS terminal without TERM", {nullptr, "Apple_Terminal", nullptr, nullptr}, INDEXED},
        {"another macOS terminal", {"xterm-256color", "iTerm.app", nullptr, nullptr}, DIRECT},
        {"the name in other case", {"xterm", "apple_terminal", nullptr, nullptr}, DIRECT},
        {"GNU screen", {"screen", nullptr, session, nullptr}, INDEXED},
        {"GNU screen, 256 colours", {"screen-256color", nullptr, session, nullptr}, INDEXED},
        {"GNU screen, xterm-like", {"screen.xterm-256color", nullptr, session, nullptr}, INDEXED},
        {"GNU screen, empty session name", {"screen", nullptr, "", nullptr}, INDEXED},
        {"screen's TERM without a session (tmux)", {"screen", nullptr, nullptr, nullptr}, DIRECT},
        {"GNU screen, TERM set to xterm's", {"xterm-256color", nullptr, session, nullptr}, INDEXED},
        {"GNU screen without TERM", {nullptr, nullptr, session, nullptr}, INDEXED},
        {"GNU screen, another TERM", {"xscreen", nullptr, session, nullptr}, INDEXED},
        {"GNU screen, TERM set to xterm's, truecolor",
         {"xterm-256color", nullptr, session, "truecolor"},
         DIRECT},
        {"truecolor wins over the macOS terminal",
         {"xterm-256color", "Apple_Terminal", nullptr, "truecolor"},
         DIRECT},
        {"24bit wins over GNU screen", {"screen", nullptr, session, "24bit"}, DIRECT},
        {"truecolor alone", {"xterm", nullptr, nullptr, "truecolor"}, DIRECT},
        {"other COLORTERM values do not count", {"screen", nullptr, session, "yes"}, INDEXED},
        {"COLORTERM in upper case does not count",
         {"xterm", "Apple_Terminal", nullptr, "TRUECOLOR"},
         INDEXED},
        {"empty COLORTERM", {"xterm", "Apple_Terminal", nullptr, ""}, INDEXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colour_mode(c.environment), c.mode);
    }
}

TEST(ColourMode, OnlyADumbTerminalCannotShowTheGame) {
    struct Case {
        std::string_view name;
        const char* term;
        bool fit;
    };
    const Case cases[] = {
        {"dumb", "dumb", false},
        {"unset", nullptr, true},
        {"empty", "", true},
        {"xterm", "xterm-256color", true},
        {"linux console", "linux", true},
        {"GNU screen", "screen", true},
        {"other case", "DUMB", true},
        {"longer name", "dumb-emacs-ansi", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string_view> reason =
            unfit_terminal({c.term, nullptr, "1", nullptr});
        EXPECT_EQ(!reason.has_value(), c.fit);
        if (reason) {
            EXPECT_NE(reason->find("cannot show the game"), std::string_view::npos) << *reason;
        }
    }
}

struct Rgb {
    int r, g, b;
};

// xterm's 256-colour palette as xterm defines it: the cube's channel levels are 0 and then
// 55 + 40 * i, the greys 8 + 10 * i.
Rgb xterm_rgb(int index) {
    if (index >= 232) {
        const int grey = 8 + 10 * (index - 232);
        return Rgb{grey, grey, grey};
    }
    const int cube = index - 16;
    const auto level = [](int i) { return i == 0 ? 0 : 55 + 40 * i; };
    return Rgb{level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

int squared_distance(Rgb a, Rgb b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

int nearest_distance(Rgb wanted) {
    int best = squared_distance(wanted, xterm_rgb(16));
    for (int index = 17; index < 256; ++index) {
        best = std::min(best, squared_distance(wanted, xterm_rgb(index)));
    }
    return best;
}

int chosen(Rgb c) {
    return nearest_xterm_index(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.b));
}

// The walls' colour, RGB 140,34,0: the cube's nearest levels are 135, 0, 0 (index 16 + 36 * 2 =
// 88 = rgb(135,0,0)), at squared distance 5² + 34² = 1181; its neighbours in red, 52 =
// rgb(95,0,0) and 124 = rgb(175,0,0), are at 3181 and 2381, and the nearest grey, 58 (index 237),
// at 10664.
TEST(NearestXtermIndex, TheWallColourIs88) {
    EXPECT_EQ(nearest_xterm_index(140, 34, 0), 88);
    EXPECT_EQ(squared_distance(Rgb{140, 34, 0}, xterm_rgb(88)), 1181);
}

TEST(NearestXtermIndex, EveryEntryOfThePaletteIsItsOwnNearest) {
    for (int index = 16; index < 256; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(chosen(xterm_rgb(index)), index);
    }
}

// Against a search of all 240 entries: the chosen entry is as near as any (ties may go either
// way), and never one of the theme's sixteen colours.
TEST(NearestXtermIndex, NoEntryIsNearer) {
    std::vector<Rgb> colours;
    for (int v = 0; v < 256; ++v) {
        colours.push_back(Rgb{v, v, v});        // every grey
        colours.push_back(Rgb{v, 0, 255 - v});  // across the cube's midpoints
        colours.push_back(Rgb{v, v, v + 1 < 256 ? v + 1 : 0});
    }
    std::mt19937 rng(8);
    for (int i = 0; i < 20000; ++i) {
        const auto r = static_cast<int>(rng() % 256);
        const auto g = static_cast<int>(rng() % 256);
        const auto b = static_cast<int>(rng() % 256);
        colours.push_back(Rgb{r, g, b});
    }
    for (const Rgb& c : colours) {
        const int index = chosen(c);
        ASSERT_GE(index, 16);
        ASSERT_EQ(squared_distance(c, xterm_rgb(index)), nearest_distance(c))
            << "rgb(" << c.r << "," << c.g << "," << c.b << ") gave " << index;
    }
}

}  // namespace
}  // namespace kelvorn::tui
