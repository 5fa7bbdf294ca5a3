// The program's random source: one generator per thread, reached through `Rng&` handles.
// Uniform ranges and shuffles are drawn by our own functions over the engine's raw output,
// so a seed gives the same dungeon with any standard library. Nothing game-specific here.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <utility>

namespace kelvorn::random {

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : engine_(seed) {}

    void reseed(std::uint64_t seed) { engine_.seed(seed); }

    // Uniform over low..=high (both included). Requires low <= high.
    std::uint64_t uniform_inclusive(std::uint64_t low, std::uint64_t high);

    // Uniform over 0..bound (bound excluded). Requires bound > 0.
    std::uint64_t uniform_below(std::uint64_t bound);

    // Uniform shuffle (Fisher-Yates from the back).
    template <class T>
    void shuffle(std::span<T> items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(uniform_below(i));
            std::swap(items[i - 1], items[j]);
        }
    }

  private:
    std::mt19937_64 engine_;
};

// The calling thread's generator, seeded from the operating system on first use.
Rng& thread_rng();

// Makes the calling thread's generator repeatable (tests, `kelvorn-map --seed`).
void seed_thread_rng(std::uint64_t seed);

// A fresh seed from the operating system.
std::uint64_t os_seed();

}  // namespace kelvorn::random
