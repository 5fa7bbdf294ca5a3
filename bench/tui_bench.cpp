// The terminal layer's hot path: drawing a whole 120 x 43 frame and encoding the diff that the
// terminal gets, for the cases the game meets every pass (nothing moved, one step, a step that
// uncovers cells) and the first frame, in direct colour and in 256 colours. Bytes sent are reported
// as the "bytes" counter.
//
// The encoder keeps one compiler hint, found here to pay: its loop over a run of cells in one style
// is kept out of line ([[gnu::noinline]]). On the 2-core build machine (Release, fastest of 10
// repetitions, three rounds) with it / without it: BM_EncodeFirstFrame 17.0-17.1 / 20.8-21.2 us
// (callgrind: 302 k / 395 k instructions), BM_EncodePlayerStepUncoveringFourCells 3.5 / 4.0 us,
// BM_EncodePlayerStep 2.8-2.9 / 3.0 us. Forcing the style check inline ([[gnu::always_inline]])
// saves instructions (285 k / 302 k for the first frame) but no time (16.9-17.2 us with it,
// 16.8-17.1 us without), so it was dropped.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tui/box.hpp"
#include "tui/colour.hpp"
#include "tui/colour_mode.hpp"
#include "tui/encoder.hpp"
#include "tui/frame.hpp"
#include "tui/text.hpp"

namespace {

using namespace kelvorn::tui;

constexpr Colour WALL = Colour::rgb(140, 34, 0);
constexpr int PLAYER_X = 48;
constexpr int PLAYER_Y = 15;

Cell prepared(std::string_view symbol, Colour fg, Colour bg, bool bold = false) {
    Cell c;
    c.set_symbol(symbol);
    c.fg = fg;
    c.bg = bg;
    c.bold = bold;
    return c;
}

// A play-screen-like frame: a 73 x 43 map (a walled room, a corridor leaving it eastwards, the
// rest undiscovered), a blue status panel and a blue message panel with text, and the player.
// The map is drawn as a map view would: each kind of cell prepared once, then copied.
void draw_screen(Frame& frame, int player_x, int player_y, bool uncovered) {
    const Cell hidden = prepared("▒", GREY, BLACK);
    const Cell wall = prepared("#", WALL, WALL);
    const Cell floor = prepared(" ", WALL, BLACK);
    frame.reset(120, 43);
    for (int y = 0; y < 43; ++y) {
        for (int x = 0; x < 73; ++x) {
            frame.set(x, y, hidden);
        }
    }
    for (int y = 10; y <= 20; ++y) {
        for (int x = 20; x <= 40; ++x) {
            const bool is_wall =
                (y == 10 || y == 20 || x == 20 || x == 40) && !(x == 40 && y == 15);
            frame.set(x, y, is_wall ? wall : floor);
        }
    }
    for (int x = 41; x <= 50; ++x) {
        frame.set(x, 14, wall);
        frame.set(x, 15, floor);
        frame.set(x, 16, wall);
    }
    if (uncovered) {  // four cells that the last step brought into view
        frame.set(51, 14, wall);
        frame.set(51, 15, floor);
        frame.set(51, 16, wall);
        frame.set(52, 15, floor);
    }
    frame.set(25, 12, prepared("r", RED, BLACK));
    frame.set(33, 18, prepared("$", YELLOW, BLACK, true));
    frame.set(player_x, player_y, prepared("8", LIGHT_RED, BLACK));

    const Title status_title[] = {{" Ann ", TitlePlace::TopCentre}};
    const Rect status{73, 0, 47, 22};
    draw_box(frame, status, Box{Sides{.top = true}, WHITE, BLUE, status_title});
    draw_text(frame, inner_area(status, Sides{.top = true}),
              "Health: 80 of 100\nExp: 12\nGold: 40\nLevel: 1 of 4\nInventory used: 1 of 2");
    const Title messages_title[] = {{" messages ", TitlePlace::TopCentre}};
    const Rect messages{73, 22, 47, 21};
    draw_box(frame, messages, Box{Sides{.top = true}, WHITE, BLUE, messages_title});
    TextWriter log(frame, inner_area(messages, Sides{.top = true}));
    for (int i = 0; log.write_line("> rat hits you for 3 damage. you hit rat for 5 damage."); ++i) {
        benchmark::DoNotOptimize(i);
    }
}

Frame screen(int player_x, int player_y, bool uncovered) {
    Frame frame;
    draw_screen(frame, player_x, player_y, uncovered);
    return frame;
}

void encode(benchmark::State& state, const Frame* previous, const Frame& next,
            ColourMode mode = ColourMode::Direct) {
    std::string bytes;
    bytes.reserve(64 * 1024);
    for (auto _ : state) {
        encode_diff(previous, next, bytes, mode);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_EncodeUnchangedFrame(benchmark::State& state) {
    const Frame before = screen(PLAYER_X, PLAYER_Y, false);
    const Frame after = before;
    encode(state, &before, after);
}
BENCHMARK(BM_EncodeUnchangedFrame);

void BM_EncodePlayerStep(benchmark::State& state) {
    const Frame before = screen(PLAYER_X - 20, PLAYER_Y, false);  // inside the room
    const Frame after = screen(PLAYER_X - 19, PLAYER_Y, false);
    encode(state, &before, after);
}
BENCHMARK(BM_EncodePlayerStep);

void BM_EncodePlayerStepUncoveringFourCells(benchmark::State& state) {
    const Frame before = screen(PLAYER_X, PLAYER_Y, false);  // in the corridor
    const Frame after = screen(PLAYER_X + 1, PLAYER_Y, true);
    encode(state, &before, after);
}
BENCHMARK(BM_EncodePlayerStepUncoveringFourCells);

void BM_EncodeFirstFrame(benchmark::State& state) {
    const Frame first = screen(PLAYER_X, PLAYER_Y, false);
    encode(state, nullptr, first);
}
BENCHMARK(BM_EncodeFirstFrame);

// The same where direct colour is not understood: every RGB colour becomes an xterm index.
void BM_EncodeFirstFrameIn256Colours(benchmark::State& state) {
    const Frame first = screen(PLAYER_X, PLAYER_Y, false);
    encode(state, nullptr, first, ColourMode::Indexed256);
}
BENCHMARK(BM_EncodeFirstFrameIn256Colours);

void BM_EncodePlayerStepUncoveringFourCellsIn256Colours(benchmark::State& state) {
    const Frame before = screen(PLAYER_X, PLAYER_Y, false);
    const Frame after = screen(PLAYER_X + 1, PLAYER_Y, true);
    encode(state, &before, after, ColourMode::Indexed256);
}
BENCHMARK(BM_EncodePlayerStepUncoveringFourCellsIn256Colours);

// One whole pass as the play loop does it: draw the frame anew, then encode the step's diff.
void BM_DrawAndEncodeStep(benchmark::State& state) {
    const Frame before = screen(PLAYER_X - 20, PLAYER_Y, false);
    Frame frame;
    std::string bytes;
    bytes.reserve(64 * 1024);
    for (auto _ : state) {
        draw_screen(frame, PLAYER_X - 19, PLAYER_Y, false);
        encode_diff(&before, frame, bytes);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DrawAndEncodeStep);

}  // namespace
