#include "kelvorn_version.hpp"
#include "dungeon/room.hpp"
#include "frontend/screen.hpp"
