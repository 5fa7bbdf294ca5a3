// The diff encoder: the previous frame and the new one in, the bytes that make the terminal show
// the new frame out. Pure (no I/O); writing the bytes and hiding the cursor belong to the terminal.
#pragma once

#include <string>

#include "tui/colour_mode.hpp"
#include "tui/frame.hpp"

namespace kelvorn::tui {

// Replaces `out` with the bytes that turn a terminal showing `previous` into one showing `next`
// (`out`'s capacity is reused). An unchanged frame gives no bytes at all. Otherwise the bytes are
// one synchronized update, ESC[?2026h ... ESC[?2026l, in which the changed cells are written row by
// row. The cursor is moved only where the next changed cell does not follow the last one written,
// by the shortest of an absolute move (CUP), a relative one (CUU/CUD/CUF/CUB, carriage return,
// backspace) or rewriting a few unchanged cells in between. Colour and bold codes (SGR) are sent
// only where they change, naming only what changes or starting with a reset where that is shorter:
// palette 0-7 as 30-37/40-47, 8-15 as 90-97/100-107, the default as 39/49, bold as 1/22, and RGB
// as 38;2;r;g;b / 48;2;r;g;b in direct colour or, in 256-colour mode, as 38;5;n / 48;5;n with the
// nearest xterm index n (nearest_xterm_index; two RGB colours that share an index are still told
// apart, which costs a few bytes and never shows a wrong cell). The terminal's cursor and
// attributes are taken as unknown at the start, so the first write places the cursor and sets the
// attributes in full. `previous == nullptr` or a size change: a full repaint (attributes reset,
// screen cleared, then every cell that is not a space on the default background).
//
// A space shows only its background: its foreground and bold are invisible, so they are neither
// compared nor sent (a space whose only change is its foreground or bold costs nothing).
//
// Wide characters: a wide symbol is shown across its cell and the next one when that next cell is
// a space (its background is then not shown: the wide character covers both columns). When the
// next cell holds a symbol of its own, or the wide cell is in the last column, the wide symbol is
// shown as U+FFFD instead, so no row ever shifts.
//
// Nothing written makes the terminal scroll: after a write into the last column the cursor is
// placed anew before anything else is written. The cursor ends wherever the last write left it and
// the attributes stay as the last cell set them (the terminal's restore resets them).
void encode_diff(const Frame* previous, const Frame& next, std::string& out,
                 ColourMode mode = ColourMode::Direct);

}  // namespace kelvorn::tui
