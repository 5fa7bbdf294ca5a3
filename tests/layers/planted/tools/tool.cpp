#include <signal.h>
#include "frontend/play_screen.hpp"
#include "posix/terminal.hpp"
#include "tui/frame.hpp"
