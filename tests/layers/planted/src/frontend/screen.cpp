#include "dungeon/room.hpp"
#include "rules/game.hpp"
#include "tui/box.hpp"
