#include "tui/box.hpp"
#include "rules/game.hpp"
#include "dungeon/room.hpp"
