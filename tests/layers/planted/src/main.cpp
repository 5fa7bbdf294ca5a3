#include "dungeon/room.hpp"
#include "frontend/screen.hpp"
#include "kelvorn_version.hpp"
