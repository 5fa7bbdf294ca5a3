/*
 * Draws unbiased ranges from a per-thread engine, seeded on first use.
 */
#include "rules/random.hpp"

#include <limits>

namespace kelvorn::random {

std::uint64_t Rng::uniform_below(std::uint64_t bound) {
    // Rejection sampling: drop the raw values of the incomplete last block so
    // every residue is equally likely.
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    // For bound 3, 2^64 leaves remainder 1, so only the top raw value is redrawn. When the bound
    // divides 2^64, nothing is dropped.
    const std::uint64_t limit = max - (max % bound + 1) % bound;
    std::uint64_t raw = engine_();
    while (raw > limit) {
        raw = engine_();
    }
    return raw % bound;
}

std::uint64_t Rng::uniform_inclusive(std::uint64_t low, std::uint64_t high) {
    const std::uint64_t span = high - low;
    // For the full range, span + 1 would wrap to 0 and become a modulo by zero.
    if (span == std::numeric_limits<std::uint64_t>::max()) {
        return engine_();
    }
    return low + uniform_below(span + 1);
}

std::uint64_t os_seed() {
    std::random_device device;
    const std::uint64_t high = device();
    const std::uint64_t low = device();
    return (high << 32U) ^ low;
}

Rng& thread_rng() {
    thread_local Rng rng(os_seed());
    return rng;
}

void seed_thread_rng(std::uint64_t seed) {
    thread_rng().reseed(seed);
}

}  // namespace kelvorn::random
