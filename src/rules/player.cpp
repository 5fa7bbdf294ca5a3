/*
 * Keeps life between 0 and its maximum and treats the inventory as a stack, whose potions heal
 * through the same clamp.
 */
#include "rules/player.hpp"

#include "rules/random.hpp"

namespace kelvorn::player {

Player::Player(std::string_view name_, std::int16_t start_life)
    : name(name_), life(start_life), max_life(start_life) {}

void Player::change_life(std::int16_t amount) {
    // The sum is read back as signed: life 3 with amount -5 gives -2, stored as 0, while 28 plus 5
    // gives 33 and is cut to a maximum of 30.
    auto next = static_cast<std::int16_t>(static_cast<std::uint16_t>(life) +
                                          static_cast<std::uint16_t>(amount));
    if (next > max_life) {
        next = max_life;
    }
    if (next < 1) {
        next = 0;
    }
    life = next;
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): the rules make it the player's
std::uint64_t Player::damage() const {
    return random::thread_rng().uniform_inclusive(1, 3);
}

bool Player::add_to_inventory(const artifacts::Potion& potion) {
    if (inventory.size() >= inventory_capacity) {
        return false;
    }
    inventory.push_back(potion);
    return true;
}

std::uint64_t Player::consume_inventory() {
    if (life == max_life || inventory.empty()) {
        return 0;
    }
    // Read before the pop, which destroys the potion.
    const std::uint64_t health = inventory.back().health;
    inventory.pop_back();
    change_life(position::low16(health));
    return health;
}

}  // namespace kelvorn::player
