// Only the game builds levels with the generator; only an internal error ends the process.
#include <cstdlib>
#include "dungeon/room.hpp"
