// The game in words, for a player who cannot see the screen's picture and for views too small to
// draw all of it: the status panel's lines, the newest messages, what is around the player after
// each step, and the end screen's results. The panels' and the end box's words are the screens'
// own (play_screen, end_screen): this module gathers them, and says in words what the map view
// draws, by the rules' own sight (discovered cells) and wall rule. Where the words go is the
// host's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/session.hpp"
#include "rules/game.hpp"
#include "tui/renderer.hpp"

namespace kelvorn::text_layer {

// The ways the player can step, in this order, as the rules' wall rule allows them.
inline constexpr std::string_view UP = "up";
inline constexpr std::string_view DOWN = "down";
inline constexpr std::string_view LEFT = "left";
inline constexpr std::string_view RIGHT = "right";

// The stairs and the exit, as the words name them.
inline constexpr std::string_view STAIRS_DOWN = "stairs down";
inline constexpr std::string_view STAIRS_UP = "stairs up";
inline constexpr std::string_view EXIT = "the exit";

// Besides the stairs and the exit, which are always told once seen, this many of the nearest
// monsters, chests and potions: a few words, not a list of the whole level.
inline constexpr std::size_t NEAREST_TOLD = 5;

// Something the player sees, and where it is from him: `right` cells to the right (left when
// negative) and `down` cells down (up when negative).
struct Sighting {
    std::string_view what;
    std::int64_t right = 0;
    std::int64_t down = 0;

    friend bool operator==(const Sighting&, const Sighting&) = default;
};

// The directions the player can step in: up, down, left, right, those the wall rule allows.
std::vector<std::string_view> open_directions(const game::Game& game);

// What the player sees on his level, nearest first (by the steps it takes, ties in the level's
// order): the living monsters and the chests and potions not yet taken on cells he has
// discovered, at most NEAREST_TOLD of them, and the stairs and the exit where he has discovered
// them. Nothing on a cell still in the fog.
std::vector<Sighting> sightings(const game::Game& game);

// Where a sighting is, in words: "2 left", "3 right, 4 down", "here".
std::string place_of(const Sighting& sighting);

// What is around the player in a few words, as after a step: "Open: up, left. In sight: rat 2
// left; stairs down 10 right, 3 up." ("Nothing in sight." where nothing is).
std::string surroundings(const game::Game& game);

// Everything above for the session of the moment, as one JSON object for a host's script:
//   playing   true while the play screen shows, false once the end screen does
//   name      the player's name, the status panel's title
//   status    the status panel's lines
//   messages  { count: every message logged so far, newest: the newest ones (as many as the
//             message panel can show), newest first }: a host tells the new ones by the count
//   steps     the steps the player has tried (what is around him is worth telling after each)
//   around    surroundings() of the moment
//   ending    the end screen's lines once it shows, its hint for leaving it last; empty before
//   map       { column, row, columns, rows }: the map view's cells on a terminal of `screen`
//   player    { column, row }: the player's cell on that terminal
std::string to_json(const session::Session& session, tui::Size screen);

// `text` as a JSON string, quoted, with quotes, backslashes and control characters escaped.
std::string json_string(std::string_view text);

}  // namespace kelvorn::text_layer
