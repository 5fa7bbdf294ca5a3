#include "rules/artifacts.hpp"

#include <limits>
#include <string>

#include "rules/fatal.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"

namespace kelvorn::artifacts {
namespace {

constexpr std::uint8_t GREEN = 2;
constexpr std::uint8_t CYAN = 6;

}  // namespace

Chest::Chest(position::Position position_) : position(position_) {
    const std::uint64_t depth = position.level;
    gold = random::thread_rng().uniform_inclusive(10 * depth + 10, 20 * depth + 10);
}

monster::Representation Chest::get_representation() const {
    return {"C", CYAN};
}

void Chest::collect(player::Player& player, message_log::MessageLog& messages) {
    // An opened chest is empty: there is nothing to open a second time.
    if (was_collected()) {
        return;
    }
    player.gold += gold;
    messages.push_front("opened chest and collected " + std::to_string(gold) + " gold.");
    gold = 0;
}

Potion::Potion(position::Position position_) : position(position_) {
    const std::uint64_t depth = position.level;
    health = random::thread_rng().uniform_inclusive(depth + 5, 4 * depth + 5);
}

monster::Representation Potion::get_representation() const {
    return {"P", GREEN};
}

void Potion::collect(player::Player& player, message_log::MessageLog& messages) {
    // A potion that was drunk or stored is spent: it neither heals nor fills a slot again.
    if (was_collected()) {
        return;
    }
    if (player.life == player.max_life) {
        // At full life the potion is kept for later, if there is room.
        if (player.add_to_inventory(*this)) {
            messages.push_front("move potion to inventory.");
            collected = true;
        } else {
            messages.push_front("inventory is full.");
        }
        return;
    }
    if (health > static_cast<std::uint64_t>(std::numeric_limits<std::int16_t>::max())) {
        fatal::internal_error("potion health does not fit in a signed 16-bit number!");
    }
    const std::int16_t before = player.life;
    player.change_life(static_cast<std::int16_t>(health));
    const auto gained = static_cast<std::int16_t>(static_cast<std::uint16_t>(player.life) -
                                                  static_cast<std::uint16_t>(before));
    messages.push_front("picked up potion and gained " + std::to_string(gained) + " health.");
    // Drunk on the spot, the potion is used up even when full life cut the healing short.
    health = 0;
    collected = true;
}

}  // namespace kelvorn::artifacts
