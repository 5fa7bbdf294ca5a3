/*
 * Applies a step to each coordinate separately, stopping at 0.
 */
#include "rules/position.hpp"

namespace kelvorn::position {
namespace {

std::uint64_t moved(std::uint64_t coordinate, std::int16_t delta) {
    // From 0, a delta of -1 sums to 65535, reads as -1 and yields 0.
    const auto sum = static_cast<std::int16_t>(offset16(coordinate, delta));
    return sum > 0 ? static_cast<std::uint64_t>(sum) : 0;
}

}  // namespace

void Position::change(std::int16_t dx, std::int16_t dy) {
    x = moved(x, dx);
    y = moved(y, dy);
}

}  // namespace kelvorn::position
