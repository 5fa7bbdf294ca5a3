// Planted: the terminal layer reaching into the game, twice, and into an outside header.
#include <unistd.h>
#include <vector>
#include "../rules/game.hpp"
#include "rules/game.hpp"
#include "tui/frame.hpp"
#include "vterm.h"
