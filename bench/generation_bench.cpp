// Building the dungeon: a whole game's four levels, and one level on its own.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "dungeon/level_generator.hpp"
#include "rules/game.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"

namespace {

using kelvorn::level_generator::LevelGenerator;

// What the game does at start-up: four levels generated and rendered, the player placed.
void BM_BuildWholeGame(benchmark::State& state) {
    std::uint64_t seed = 0;
    for (auto _ : state) {
        kelvorn::random::seed_thread_rng(seed++);
        kelvorn::game::Game game(
            kelvorn::player::Player("bench", kelvorn::player::PLAYER_START_LIFE));
        benchmark::DoNotOptimize(game.levels.data());
    }
}
BENCHMARK(BM_BuildWholeGame);

// The layout step alone (rooms, placement walk, spanning tree, links) of the deepest level.
void BM_GenerateDeepestLayout(benchmark::State& state) {
    std::uint64_t seed = 0;
    for (auto _ : state) {
        kelvorn::random::seed_thread_rng(seed++);
        LevelGenerator generator = LevelGenerator::generate(3, false, true);
        benchmark::DoNotOptimize(generator.rooms.data());
    }
}
BENCHMARK(BM_GenerateDeepestLayout);

// Layout and rendering of the deepest level, the fullest one (all 56 slots).
void BM_GenerateAndRenderDeepestLevel(benchmark::State& state) {
    std::uint64_t seed = 0;
    for (auto _ : state) {
        kelvorn::random::seed_thread_rng(seed++);
        auto level = LevelGenerator::generate(3, false, true).render();
        benchmark::DoNotOptimize(level.cells.data());
    }
}
BENCHMARK(BM_GenerateAndRenderDeepestLevel);

}  // namespace
