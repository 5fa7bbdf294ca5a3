// Time as this layer sees it: readings of a monotonic clock, handed in by whoever drives the
// screen. Nothing in the pure layers reads a clock or sleeps, so tests choose the time.
#pragma once

#include <chrono>

namespace kelvorn::tui {

// A reading of a monotonic clock (its epoch is the driver's: only differences mean anything).
using Time = std::chrono::nanoseconds;

}  // namespace kelvorn::tui
