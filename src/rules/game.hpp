// The whole running game: the player, the four levels and the message log, with the
// rules that involve the player and a level together (moves and stairs, fights,
// collecting, an arrow's whole step, drinking, the tick, the game's state). The loops,
// the keys and the screens live elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/level.hpp"
#include "rules/message_log.hpp"
#include "rules/player.hpp"
#include "rules/position.hpp"
#include "rules/tick.hpp"

namespace kelvorn::game {

inline constexpr std::uint64_t LEVEL_COUNT = 4;

enum class GameState : std::uint8_t { Running = 0, Dead = 1, Won = 2 };

using position::Offset;

class Game {
  public:
    // Generates the four levels, puts the player on the first level's start and uncovers
    // the cells around him.
    explicit Game(player::Player player);
    // The same with levels made elsewhere (hand-built levels in tests).
    Game(player::Player player, std::vector<level::Level> levels);

    GameState get_game_state() const;
    level::Level& get_mutable_level(std::uint64_t index);
    const level::Level& current_level() const;
    // Moves the player (walls and the board's edge refuse; stairs climb) and returns the
    // reverse of the offset actually applied: (0, 0) after a climb.
    Offset move_player(std::int16_t dx, std::int16_t dy);
    // The player strikes a living monster on his cell; false when it survives and strikes
    // back, and the player must step back. A body lying there is not fought again.
    bool player_fights_monster();
    // Collects the artifact on the player's cell; a dead player picks nothing up.
    void player_collects_artifact();
    // One step of the player by (dx, dy), as an arrow key makes it: the move, the fight with a
    // monster on the new cell (stepping back the way he came, stairs and all, when it survives)
    // and collecting what lies where he ends up. All three run even when the move was refused.
    void player_steps(std::int16_t dx, std::int16_t dy);
    // Drinks the newest stored potion and logs "used a potion from inventory and gained {health}
    // health." with its whole amount; with full life or nothing stored, nothing happens.
    void player_drinks_potion();
    void update_level(tick::Tick ticks);

    player::Player player;
    std::vector<level::Level> levels;
    message_log::MessageLog messages;

  private:
    // Stops the program (internal error) when no level has that index.
    void check_level_index(std::uint64_t index) const;
    // What stands on the player's own cell.
    level::LevelElement element_under_player() const;
};

}  // namespace kelvorn::game
