// The player character: name, life, experience, gold, position and a small potion
// inventory, with the rules that must be the same everywhere (the life clamp, the blow,
// the inventory). The game moves him; the screens show him.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/artifacts.hpp"
#include "rules/position.hpp"

namespace kelvorn::player {

inline constexpr std::int16_t PLAYER_START_LIFE = 30;
inline constexpr std::uint64_t INVENTORY_CAPACITY = 2;

struct Player {
    Player(std::string_view name, std::int16_t start_life);

    std::string get_name() const { return name; }
    // Adds `amount` in 16-bit arithmetic, caps at `max_life`, floors at 0.
    void change_life(std::int16_t amount);
    // One blow of the player: uniform 1 to 3.
    std::uint64_t damage() const;
    // Stores a copy of the potion unless the inventory is full; true when stored.
    bool add_to_inventory(const artifacts::Potion& potion);
    // Drinks the newest stored potion unless life is full or nothing is stored;
    // returns its whole health, or 0 when nothing was drunk.
    std::uint64_t consume_inventory();

    std::string name;
    std::vector<artifacts::Potion> inventory;
    position::Position position;
    std::uint64_t gold = 0;
    std::uint64_t experience = 0;
    std::uint64_t inventory_capacity = INVENTORY_CAPACITY;
    std::int16_t life;
    std::int16_t max_life;
};

}  // namespace kelvorn::player
