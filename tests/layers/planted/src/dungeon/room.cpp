// Angle brackets do not hide an arrow.
#include <frontend/play_screen.hpp>
#include "rules/level.hpp"
