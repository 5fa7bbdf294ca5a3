// The diff encoder: the previous frame and the new one in, the bytes that make the terminal show
// the new frame out. Pure (no I/O); writing the bytes and hiding the cursor belong to the terminal.
#pragma once

#include <string>

#include "tui/frame.hpp"

namespace kelvorn::tui {

// Replaces `out` with the bytes that turn a terminal showing `previous` into one showing `next`
// (`out`'s capacity is reused). An unchanged frame gives no bytes at all. Otherwise the bytes are
// one synchronized update, ESC[?2026h ... ESC[?2026l: cursor moves only where the next changed
// cell does not follow the last one written, colour and bold codes only where they change.
// `previous == nullptr` or a size change: a full repaint (attributes reset, screen cleared, then
// every cell that is not a default blank).
//
// Wide characters: a wide symbol is shown across its cell and the next one when that next cell is
// blank (a space; its colours are then not shown: the wide character covers both columns). When the
// next cell holds a symbol of its own, or the wide cell is in the last column, the wide symbol is
// shown as U+FFFD instead, so no row ever shifts. Nothing written makes the terminal scroll; the
// cursor ends wherever the last write left it, and the attributes stay as the last cell set them.
void encode_diff(const Frame* previous, const Frame& next, std::string& out);

}  // namespace kelvorn::tui
