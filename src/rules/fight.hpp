// One blow in a fight between the player and a monster: the draw, the life it takes and the
// line it writes to the message log. Who strikes first, and what follows a blow (experience,
// stepping back), belongs to the caller: the game for the player's bump, the level for a
// monster's attack.
#pragma once

#include "rules/message_log.hpp"
#include "rules/monster.hpp"

namespace kelvorn::player {
struct Player;
}

namespace kelvorn::fight {

// The player's blow (1 to 3) comes off the monster's life, and "you hit {name} for {blow}
// damage." is logged, with " and kill it" when the monster dies of it. True when it died.
bool player_strikes(const player::Player& player, monster::Monster& monster,
                    message_log::MessageLog& messages);

// The monster's hit, taken as its low 16 bits read as a signed number, comes off the player's
// life (floored at 0), and "{name} hits you for {hit} damage." is logged.
void monster_strikes(monster::Monster& monster, player::Player& player,
                     message_log::MessageLog& messages);

}  // namespace kelvorn::fight
