// The end screen: one 40 x 20 box in the middle of the frame saying how the game ended (died, won
// or quit) with the player's experience, gold and seconds played. It reads the game and changes
// nothing; the end loop that shows it belongs to the session.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/game.hpp"
#include "tui/frame.hpp"

namespace kelvorn::end_screen {

inline constexpr std::uint16_t END_BOX_WIDTH = 40;
inline constexpr std::uint16_t END_BOX_HEIGHT = 20;

inline constexpr std::string_view END_TITLE = " Game ended ";
inline constexpr std::string_view QUIT_HINT = "Press `q` to quit!";

inline constexpr std::string_view DIED_TEXT =
    "Sorry, you died in the dungeon. Better luck next time!";
inline constexpr std::string_view WON_TEXT =
    "Congratulation! You mastered your way through the dungeon and won the game.";
inline constexpr std::string_view QUIT_TEXT = "Quitting is for cowards! You'll better try again!";

// The ending text for the game's state (a game still running was quit).
std::string_view ending_text(game::GameState state);

// The box's text: the ending, then experience, gold and whole seconds played (fraction dropped).
std::string end_text(const game::Game& game, std::chrono::nanoseconds play_time);

// Fills `frame` with the end box at column W / 2 - 20, row H / 2 - 10; the rest stays blank. The
// text is white like the box's sides, so it reads on light themes too. A frame smaller than the
// box shows the part of it that falls inside (the placement may be negative).
void draw_end_screen(tui::Frame& frame, const game::Game& game, std::chrono::nanoseconds play_time);

}  // namespace kelvorn::end_screen
