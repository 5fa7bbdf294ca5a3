// The browser's driver: pure too. A generated header is included with quotes.
#include <cstdio>
#include <kelvorn_version.hpp>
#include "frontend/session.hpp"
#include "kelvorn_version.hpp"
