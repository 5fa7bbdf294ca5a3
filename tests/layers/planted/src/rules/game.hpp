#pragma once
#include "rules/level.hpp"
