/*
 * Builds monsters from a constant table: the factory picks the row for a type and copies its
 * values into a new Orc, which from then on keeps its own life and position. Damage to it lowers
 * life to 0, the value that marks it dead.
 */
#include "rules/monster.hpp"

#include <array>
#include <utility>

#include "rules/fatal.hpp"
#include "rules/random.hpp"

namespace kelvorn::monster {
namespace {

// One row of the kinds' table.
struct Kind {
    // The table rows fill these fields by position, so reordering them means reordering every row.
    std::string_view name;
    std::string_view symbol;
    std::uint8_t color;
    std::uint64_t life;
    DamageRange damage;
    std::uint64_t experience_gain;
    std::uint64_t ticks_between_steps;
};

constexpr std::uint8_t YELLOW = 3;
constexpr std::uint8_t GREY = 7;
constexpr std::uint8_t WHITE = 15;

// Indexed by the MonsterType value.
constexpr std::array<Kind, 5> KINDS{{
    {"rat", "r", WHITE, 2, {1, 2}, 5, 5},
    {"orc", "O", GREY, 4, {2, 3}, 10, 10},
    {"snake", "s", WHITE, 3, {1, 4}, 10, 20},
    {"skeleton", "S", GREY, 3, {1, 5}, 20, 10},
    {"spider", "s", YELLOW, 3, {2, 3}, 7, 7},
}};

}  // namespace

Orc::Orc(std::string name_, std::string representation_, DamageRange damage_range_,
         std::uint64_t life_, position::Position position_, std::uint64_t experience_gain_,
         tick::Tick ticks_between_steps_, std::uint8_t color_)
    : name(std::move(name_)),
      representation(std::move(representation_)),
      damage_range(damage_range_),
      life(life_),
      position(position_),
      experience_gain(experience_gain_),
      ticks_between_steps(ticks_between_steps_),
      color(color_) {}

void Orc::decrease_life(std::uint64_t amount) {
    // Comparing first keeps the unsigned subtraction from wrapping: 3 damage against 2 life gives
    // 0, not a huge number.
    life = amount > life ? 0 : life - amount;
}

std::uint64_t Orc::damage() {
    return random::thread_rng().uniform_inclusive(damage_range.lowest, damage_range.highest);
}

std::unique_ptr<Monster> create_monster_by_type(MonsterType type, position::Position position) {
    // The enum value is the row number, so both orders must match: Spider is 4 and reads the fifth
    // row. The check stops values cast from outside the enum.
    const auto row = static_cast<std::size_t>(type);
    if (row >= KINDS.size()) {
        fatal::internal_error("no such monster kind!");
    }
    const Kind& kind = KINDS[row];
    return std::make_unique<Orc>(std::string(kind.name), std::string(kind.symbol), kind.damage,
                                 kind.life, position, kind.experience_gain,
                                 tick::Tick{kind.ticks_between_steps}, kind.color);
}

}  // namespace kelvorn::monster
