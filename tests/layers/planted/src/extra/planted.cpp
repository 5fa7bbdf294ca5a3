// A folder no layer names.
#include "rules/game.hpp"
