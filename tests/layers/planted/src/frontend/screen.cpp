#include <poll.h>
#include "dungeon/room.hpp"
#include "kelvorn_version.hpp"
#include "posix/terminal.hpp"
#include "rules/game.hpp"
#include "tui/box.hpp"
