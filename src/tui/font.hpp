// The fonts a picture of the terminal asks for, best first: one whose block and box characters
// join up cell to cell, then the usual monospace fonts of each system. The page's terminal and
// the README's pictures both use this list.
#pragma once

#include <string_view>

namespace kelvorn::tui {

// A CSS font-family list.
inline constexpr std::string_view FONT_FAMILIES =
    "'DejaVu Sans Mono', Menlo, Consolas, 'Liberation Mono', monospace";

}  // namespace kelvorn::tui
