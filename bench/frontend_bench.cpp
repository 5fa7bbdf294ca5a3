// The screens' cost per pass of the play loop: drawing the play screen into a frame, and one idle
// pass as the terminal does it (a fresh frame, the play screen, the diff against the last frame).
// Counters report the bytes such a pass would write.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "frontend/end_screen.hpp"
#include "frontend/play_screen.hpp"
#include "frontend/session.hpp"
#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/player.hpp"
#include "rules/position.hpp"
#include "rules/random.hpp"
#include "tui/encoder.hpp"
#include "tui/frame.hpp"
#include "tui/renderer.hpp"

namespace {

using namespace kelvorn;

enum class Setting { NewGame, AllDiscovered };

game::Game make_game(Setting setting, int messages = 0) {
    random::seed_thread_rng(20240611);
    game::Game game(player::Player("benchmark", player::PLAYER_START_LIFE));
    if (setting == Setting::AllDiscovered) {
        game.levels[0].discovered.fill(1);
    }
    for (int i = 0; i < messages; ++i) {
        game.messages.push_front("you hit rat for 2 damage and kill it.");
    }
    return game;
}

// The screen as the drivers keep it: the renderer at 120 x 43, and the bytes of the last frame.
struct Screen {
    tui::Renderer renderer;
    std::string_view bytes;

    Screen() { renderer.set_size({120, 43}); }

    template <class Fill>
    void pass(Fill&& fill) {
        bytes = renderer.render(fill);
    }
};

void BM_DrawPlayScreen(benchmark::State& state) {
    const game::Game game = make_game(static_cast<Setting>(state.range(0)));
    tui::Frame frame(120, 43);
    for (auto _ : state) {
        frame.reset(120, 43);
        play_screen::draw_play_screen(frame, game);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_DrawPlayScreen)
    ->ArgName("setting")
    ->Arg(static_cast<int>(Setting::NewGame))
    ->Arg(static_cast<int>(Setting::AllDiscovered));

// The message panel shows what fits (20 rows) however long the log has grown.
void BM_DrawPlayScreenWithLog(benchmark::State& state) {
    const game::Game game = make_game(Setting::NewGame, static_cast<int>(state.range(0)));
    tui::Frame frame(120, 43);
    for (auto _ : state) {
        frame.reset(120, 43);
        play_screen::draw_play_screen(frame, game);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_DrawPlayScreenWithLog)->ArgName("messages")->Arg(20)->Arg(1000)->Arg(1000000);

// An idle pass: nothing changed since the last frame; draw, encode (nothing to send).
void BM_IdlePass(benchmark::State& state) {
    const game::Game game = make_game(static_cast<Setting>(state.range(0)));
    Screen screen;
    const auto fill = [&](tui::Frame& frame) { play_screen::draw_play_screen(frame, game); };
    screen.pass(fill);
    std::size_t bytes = 0;
    for (auto _ : state) {
        screen.pass(fill);
        bytes += screen.bytes.size();
    }
    state.counters["bytes_per_pass"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdlePass)
    ->ArgName("setting")
    ->Arg(static_cast<int>(Setting::NewGame))
    ->Arg(static_cast<int>(Setting::AllDiscovered));

// The full pass the session makes while idle, level tick included, on the generated dungeon.
void BM_IdlePassWithTick(benchmark::State& state) {
    session::Session session(make_game(Setting::NewGame), "bench", session::Time{0});
    Screen screen;
    const auto fill = [&](tui::Frame& frame) { session.draw(frame); };
    std::size_t bytes = 0;
    for (auto _ : state) {
        screen.pass(fill);
        bytes += screen.bytes.size();
        session.step(session.deadline());
    }
    state.counters["bytes_per_pass"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdlePassWithTick);

// One step of the player: the frame after an arrow press against the frame before it. The player
// walks back and forth between two floor cells next to the start.
void BM_StepPass(benchmark::State& state) {
    game::Game game = make_game(Setting::NewGame);
    // Monsters out of the way, so the bytes are the step's alone.
    for (auto& level : game.levels) {
        level.monsters.clear();
    }
    Screen screen;
    const auto fill = [&](tui::Frame& frame) { play_screen::draw_play_screen(frame, game); };
    const level::Level& level = game.levels[0];
    const auto& at = game.player.position;
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    const std::pair<std::int16_t, std::int16_t> steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& [sx, sy] : steps) {
        const auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(at.x) + sx);
        const auto y = static_cast<std::uint64_t>(static_cast<std::int64_t>(at.y) + sy);
        if (level.cell_at(x, y) == level::CellType::Floor) {
            dx = sx;
            dy = sy;
            break;
        }
    }
    // Walk out and back twice so every cell the steps uncover is already seen.
    for (int i = 0; i < 2; ++i) {
        game.move_player(dx, dy);
        game.move_player(static_cast<std::int16_t>(-dx), static_cast<std::int16_t>(-dy));
    }
    screen.pass(fill);
    std::size_t bytes = 0;
    bool out = true;
    for (auto _ : state) {
        if (out) {
            game.move_player(dx, dy);
        } else {
            game.move_player(static_cast<std::int16_t>(-dx), static_cast<std::int16_t>(-dy));
        }
        out = !out;
        screen.pass(fill);
        bytes += screen.bytes.size();
    }
    state.counters["bytes_per_step"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StepPass);

// What an idle second sends: the steps of monsters in sight. One visible monster walks back and
// forth between two floor cells; each pass draws, encodes and moves it.
void BM_VisibleMonsterStepPass(benchmark::State& state) {
    game::Game game = make_game(Setting::AllDiscovered);
    level::Level& level = game.levels[0];
    if (level.monsters.empty()) {
        state.SkipWithError("no monster on the first level");
        return;
    }
    position::Position& at = level.monsters.front()->get_position();
    std::int16_t dx = 0;
    for (const std::int16_t candidate : {std::int16_t{1}, std::int16_t{-1}}) {
        const auto x = static_cast<std::uint64_t>(static_cast<std::int64_t>(at.x) + candidate);
        if (level.cell_at(x, at.y) != level::CellType::Wall) {
            dx = candidate;
            break;
        }
    }
    Screen screen;
    const auto fill = [&](tui::Frame& frame) { play_screen::draw_play_screen(frame, game); };
    screen.pass(fill);
    std::size_t bytes = 0;
    for (auto _ : state) {
        at.change(dx, 0);
        dx = static_cast<std::int16_t>(-dx);
        screen.pass(fill);
        bytes += screen.bytes.size();
    }
    state.counters["bytes_per_monster_step"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VisibleMonsterStepPass);

// A full repaint of the play screen: what the first frame and a resize cost.
void BM_FirstFrame(benchmark::State& state) {
    const game::Game game = make_game(Setting::NewGame);
    tui::Frame frame(120, 43);
    std::string bytes;
    for (auto _ : state) {
        frame.reset(120, 43);
        play_screen::draw_play_screen(frame, game);
        tui::encode_diff(nullptr, frame, bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_FirstFrame);

void BM_EndScreenPass(benchmark::State& state) {
    const game::Game game = make_game(Setting::NewGame);
    Screen screen;
    const auto fill = [&](tui::Frame& frame) {
        end_screen::draw_end_screen(frame, game, std::chrono::seconds(42));
    };
    screen.pass(fill);
    for (auto _ : state) {
        screen.pass(fill);
    }
}
BENCHMARK(BM_EndScreenPass);

}  // namespace
