// The terminal modes a full-screen program sets while it runs and resets when it leaves, written
// down once as pairs. The POSIX driver sets them on entering and resets them on leaving, on a stop
// and in its restore; the page's terminal emulator gets the same bytes from the module. When a
// frame is written, and how, belongs to the encoder and the drivers.
#pragma once

#include <array>
#include <string_view>

namespace kelvorn::tui {

// One mode: the bytes that switch it on, and the bytes that switch it back.
struct TerminalMode {
    std::string_view set;
    std::string_view reset;
};

// The alternate screen: the player's shell history stays as it was.
inline constexpr TerminalMode ALTERNATE_SCREEN{"\x1b[?1049h", "\x1b[?1049l"};
// Bracketed paste: a paste comes as one paste, which the game ignores, not as keys.
inline constexpr TerminalMode BRACKETED_PASTE{"\x1b[?2004h", "\x1b[?2004l"};
// The cursor, hidden: the game draws its own player.
inline constexpr TerminalMode CURSOR_HIDDEN{"\x1b[?25l", "\x1b[?25h"};

// Every mode of a run, in the order they are set; they are reset in the reverse order.
// (The POSIX driver hides the cursor with its first frame, once the screen is there.)
inline constexpr std::array<TerminalMode, 3> PLAY_MODES{ALTERNATE_SCREEN, BRACKETED_PASTE,
                                                        CURSOR_HIDDEN};

// A synchronized update, around each frame: the terminal shows the frame whole. Not a mode of the
// run: the encoder opens and closes one per frame, and the restore closes one a frame left open.
inline constexpr TerminalMode SYNCHRONIZED_UPDATE{"\x1b[?2026h", "\x1b[?2026l"};

}  // namespace kelvorn::tui
