// The play screen: the map view on the left and, on the right, the status panel above the message
// panel, 120 x 43 cells centred in the frame, or a size notice when the frame is smaller. It reads
// the game and changes nothing; the map itself is the level widget's, the loop is the session's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/game.hpp"
#include "rules/level.hpp"
#include "tui/frame.hpp"

namespace kelvorn::play_screen {

// The map view shows the whole level, one cell per grid cell.
inline constexpr auto MAP_VIEW_WIDTH = static_cast<std::uint16_t>(level::LEVEL_WIDTH);
inline constexpr auto MAP_VIEW_HEIGHT = static_cast<std::uint16_t>(level::LEVEL_HEIGHT);
// Beside it, the status panel above the message panel, together as high as the map view.
inline constexpr std::uint16_t SIDE_PANEL_WIDTH = 47;
inline constexpr std::uint16_t STATUS_PANEL_HEIGHT = 22;
inline constexpr std::uint16_t MESSAGE_PANEL_HEIGHT = 21;
static_assert(STATUS_PANEL_HEIGHT + MESSAGE_PANEL_HEIGHT == MAP_VIEW_HEIGHT);

// The play screen's size: the smallest terminal that shows it.
inline constexpr std::uint16_t MIN_TERMINAL_WIDTH = MAP_VIEW_WIDTH + SIDE_PANEL_WIDTH;
inline constexpr std::uint16_t MIN_TERMINAL_HEIGHT = MAP_VIEW_HEIGHT;
static_assert(MIN_TERMINAL_WIDTH == 120 && MIN_TERMINAL_HEIGHT == 43, "the rules' 120 x 43");

inline constexpr std::string_view SIZE_NOTICE_TITLE = "Info";
inline constexpr std::string_view MESSAGES_TITLE = " messages ";
inline constexpr std::string_view MESSAGE_PREFIX = "> ";

// "Terminal needs to be at leas 120x43!"
std::string size_notice();

// True when a frame of this size is too small for the play screen and shows the size notice.
constexpr bool shows_size_notice(std::uint16_t width, std::uint16_t height) {
    return width < MIN_TERMINAL_WIDTH || height < MIN_TERMINAL_HEIGHT;
}

// The message panel shows at most this many messages: one text row each at the least.
inline constexpr std::size_t MESSAGES_SHOWN = MESSAGE_PANEL_HEIGHT - 1;

// The status panel's five lines: health, experience, gold, level and inventory.
std::string status_text(const game::Game& game);

// The map view's cells on a terminal of `width` x `height` that shows the play screen (centred).
tui::Rect map_view_area(std::uint16_t width, std::uint16_t height);

// Fills `frame` (the whole terminal) with the play screen for `game`, or with the size notice
// (white text in a white-edged black box, readable on light themes too). Green outside the play
// screen; the message panel shows the newest messages first, each starting with "> ", and stops
// at the first message that no longer fits, so a long log costs no more than a short one.
void draw_play_screen(tui::Frame& frame, const game::Game& game);

}  // namespace kelvorn::play_screen
