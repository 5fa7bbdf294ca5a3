// The play loop's pass counter: one tick per pass, 0 on the first. Monsters act on
// the ticks their step interval divides.
#pragma once

namespace kelvorn::tick {

__extension__ using Tick = unsigned __int128;

}  // namespace kelvorn::tick
