#include "rules/game.hpp"
#include "dungeon/room.hpp"
