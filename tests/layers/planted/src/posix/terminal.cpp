// The POSIX terminal may use the system, never the game.
#include <sys/ioctl.h>
#include <termios.h>
#include "frontend/session.hpp"
#include "tui/frame.hpp"
