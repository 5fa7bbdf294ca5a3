// Only the game builds levels with the generator.
#include "dungeon/room.hpp"
