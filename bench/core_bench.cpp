// The monster tick's cost: one level update in which every monster of the deepest level
// (the fullest one) acts. The player stands out of every monster's reach, so the update is
// all steps and no fights, and the level's monsters stay the same from one update to the next.
// The level's test of one candidate step is declared `inline` because this benchmark shows it
// pays: under callgrind an update here takes about 6.7 k instructions with it, 7.1 k without.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"

namespace {

using namespace kelvorn;

struct DeepestLevel {
    level::Level level;
    player::Player player{"benchmark", player::PLAYER_START_LIFE};
    message_log::MessageLog messages;
    std::vector<position::Position> starts;
};

DeepestLevel deepest_level() {
    random::seed_thread_rng(20240611);
    game::Game game(player::Player("benchmark", player::PLAYER_START_LIFE));
    DeepestLevel deepest;
    deepest.level = std::move(game.levels.back());
    // On rock in the corner: no monster can step onto him.
    deepest.player.position = {deepest.level.index, 0, 0};
    for (const auto& monster : deepest.level.monsters) {
        deepest.starts.push_back(monster->get_immutable_position());
    }
    return deepest;
}

// Every iteration starts from the monsters' generated places (put back outside the timing;
// the timer's pause and resume add their own cost of about a microsecond to the figure).
void BM_LevelUpdateAllMonstersAct(benchmark::State& state) {
    DeepestLevel d = deepest_level();
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < d.starts.size(); ++i) {
            d.level.monsters[i]->get_position() = d.starts[i];
        }
        state.ResumeTiming();
        d.level.update(0, d.player, d.messages);
        benchmark::ClobberMemory();
    }
    state.counters["monsters"] = static_cast<double>(d.level.monsters.size());
}
BENCHMARK(BM_LevelUpdateAllMonstersAct);

// The same update run again and again while the monsters wander on: no pause in the loop.
void BM_LevelUpdateAllMonstersActWandering(benchmark::State& state) {
    DeepestLevel d = deepest_level();
    for (auto _ : state) {
        d.level.update(0, d.player, d.messages);
        benchmark::ClobberMemory();
    }
    state.counters["monsters"] = static_cast<double>(d.level.monsters.size());
}
BENCHMARK(BM_LevelUpdateAllMonstersActWandering);

}  // namespace
