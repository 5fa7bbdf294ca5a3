// The one file of the rules that writes to standard error and ends the process; no more.
#include "rules/fatal.hpp"
#include <csignal>
#include <cstdio>
#include <cstdlib>
