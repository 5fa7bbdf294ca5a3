#include "frontend/play_screen.hpp"
#include "tui/frame.hpp"
