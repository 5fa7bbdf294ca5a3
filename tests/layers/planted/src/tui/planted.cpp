// Planted: the terminal layer reaching into the game, twice, into an outside header, into the
// process, and a header of ours in angle brackets.
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <tui/frame.hpp>
#include <vector>
#include "../rules/game.hpp"
#include "rules/game.hpp"
#include "tui/frame.hpp"
#include "vterm.h"

// A comment may name getenv() and steady_clock::now(); code may not.
const char* term = std::getenv("TERM");
const auto started = std::chrono::steady_clock::now();
const char* again = std::getenv("TERM");
