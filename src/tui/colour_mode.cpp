#include "tui/colour_mode.hpp"

#include <array>
#include <string_view>

namespace kelvorn::tui {

namespace {

// The channel levels of xterm's colour cube, and its grey ramp: 8, 18, ..., 238.
constexpr std::array<int, 6> CUBE_LEVELS = {0, 95, 135, 175, 215, 255};
constexpr int CUBE_FIRST = 16;
constexpr int GREY_FIRST = 232;
constexpr int GREY_STEPS = 24;
constexpr int GREY_START = 8;
constexpr int GREY_STEP = 10;

bool names_direct_colour(const char* colorterm) {
    if (colorterm == nullptr) {
        return false;
    }
    const std::string_view value = colorterm;
    return value == "truecolor" || value == "24bit";
}

bool inside_gnu_screen(const char* sty) {
    return sty != nullptr;
}

bool inside_apple_terminal(const char* term_program) {
    return term_program != nullptr && std::string_view(term_program) == "Apple_Terminal";
}

int squared(int d) {
    return d * d;
}

// The cube level nearest to one channel's value (the lower one on a tie).
int nearest_level(int value) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(CUBE_LEVELS.size()); ++i) {
        if (squared(value - CUBE_LEVELS[static_cast<std::size_t>(i)]) <
            squared(value - CUBE_LEVELS[static_cast<std::size_t>(best)])) {
            best = i;
        }
    }
    return best;
}

struct Candidate {
    int index;
    int distance;  // squared, from the wanted colour
};

// Distance is separable per channel, so the nearest cube entry takes the nearest level of each.
Candidate nearest_in_cube(int r, int g, int b) {
    const int ri = nearest_level(r);
    const int gi = nearest_level(g);
    const int bi = nearest_level(b);
    const auto level = [](int i) { return CUBE_LEVELS[static_cast<std::size_t>(i)]; };
    return Candidate{CUBE_FIRST + 36 * ri + 6 * gi + bi,
                     squared(r - level(ri)) + squared(g - level(gi)) + squared(b - level(bi))};
}

// The grey nearest to (r, g, b) is the grey nearest to their mean, (r + g + b) / 3.
Candidate nearest_grey(int r, int g, int b) {
    const int sum = r + g + b;
    const int from_start = sum - 3 * GREY_START;
    int step = from_start <= 0 ? 0 : (from_start + 3 * GREY_STEP / 2) / (3 * GREY_STEP);
    if (step >= GREY_STEPS) {
        step = GREY_STEPS - 1;
    }
    const int grey = GREY_START + GREY_STEP * step;
    return Candidate{GREY_FIRST + step, squared(r - grey) + squared(g - grey) + squared(b - grey)};
}

}  // namespace

std::optional<std::string_view> unfit_terminal(const ColourEnvironment& environment) {
    if (environment.term != nullptr && std::string_view(environment.term) == "dumb") {
        return "this terminal (TERM=dumb) cannot show the game, which needs cursor movement "
               "and colours";
    }
    return std::nullopt;
}

ColourMode colour_mode(const ColourEnvironment& environment) {
    if (names_direct_colour(environment.colorterm)) {
        return ColourMode::Direct;
    }
    if (inside_apple_terminal(environment.term_program) || inside_gnu_screen(environment.sty)) {
        return ColourMode::Indexed256;
    }
    return ColourMode::Direct;
}

std::uint8_t nearest_xterm_index(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const Candidate cube = nearest_in_cube(r, g, b);
    const Candidate grey = nearest_grey(r, g, b);
    return static_cast<std::uint8_t>(grey.distance < cube.distance ? grey.index : cube.index);
}

}  // namespace kelvorn::tui
