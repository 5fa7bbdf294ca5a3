// The POSIX terminal may use the system and the process, never the game.
#include <sys/ioctl.h>
#include <termios.h>
#include <csignal>
#include <cstdlib>
#include "frontend/session.hpp"
#include "tui/frame.hpp"

const char* term = std::getenv("TERM");
