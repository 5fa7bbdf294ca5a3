/*
 * Each strike draws its amount once, takes it off the other side's life and logs that same draw.
 */
#include "rules/fight.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "rules/player.hpp"
#include "rules/position.hpp"

namespace kelvorn::fight {

bool player_strikes(const player::Player& player, monster::Monster& monster,
                    message_log::MessageLog& messages) {
    const std::uint64_t blow = player.damage();
    monster.decrease_life(blow);
    const bool killed = monster.is_dead();
    std::string line = "you hit ";
    line.append(monster.get_name());
    // The line names the full blow, even if the monster had less life left.
    line += " for " + std::to_string(blow) + (killed ? " damage and kill it." : " damage.");
    messages.push_front(std::move(line));
    return killed;
}

void monster_strikes(monster::Monster& monster, player::Player& player,
                     message_log::MessageLog& messages) {
    const std::uint64_t hit = monster.damage();
    // Only the low 16 bits count: a draw of 65543 (65536 + 7) takes and logs 7.
    const std::int16_t taken = position::low16(hit);
    player.change_life(static_cast<std::int16_t>(-taken));
    std::string line(monster.get_name());
    line += " hits you for " + std::to_string(taken) + " damage.";
    messages.push_front(std::move(line));
}

}  // namespace kelvorn::fight
