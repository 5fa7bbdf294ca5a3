// Monsters: the contract the level, the game and the map view use, the five kinds with
// their values, the one record that carries every kind, and the factory that fills it.
// How monsters walk and attack belongs to `level`; the player's blows to `game`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "rules/position.hpp"
#include "rules/tick.hpp"

namespace kelvorn::monster {

enum class MonsterType : std::uint8_t { Rat = 0, Orc = 1, Snake = 2, Skeleton = 3, Spider = 4 };

// What the map view draws for a monster or an artifact: a one-character symbol and its
// foreground colour, a terminal palette index (0 black ... 15 white).
struct Representation {
    std::string_view symbol;
    std::uint8_t color = 0;
};

class Monster : public position::HasPosition {
  public:
    virtual std::string_view get_name() const = 0;
    virtual bool is_dead() const = 0;
    virtual Representation get_representation() const = 0;
    // Life falls by `amount`, to 0 at the least.
    virtual void decrease_life(std::uint64_t amount) = 0;
    virtual std::uint64_t get_experience_gain() const = 0;
    virtual tick::Tick get_ticks_between_steps() const = 0;
    // One hit: a fresh uniform draw from the kind's damage range, both ends included.
    virtual std::uint64_t damage() = 0;
};

struct DamageRange {
    std::uint64_t lowest = 0;
    std::uint64_t highest = 0;
};

// The one concrete monster record; every kind is an `Orc` filled with its kind's values.
class Orc final : public Monster {
  public:
    Orc(std::string name, std::string representation, DamageRange damage_range, std::uint64_t life,
        position::Position position, std::uint64_t experience_gain, tick::Tick ticks_between_steps,
        std::uint8_t color);

    position::Position& get_position() override { return position; }
    const position::Position& get_immutable_position() const override { return position; }
    std::string_view get_name() const override { return name; }
    bool is_dead() const override { return life == 0; }
    Representation get_representation() const override { return {representation, color}; }
    void decrease_life(std::uint64_t amount) override;
    std::uint64_t get_experience_gain() const override { return experience_gain; }
    tick::Tick get_ticks_between_steps() const override { return ticks_between_steps; }
    std::uint64_t damage() override;

    std::string name;
    std::string representation;
    DamageRange damage_range;
    std::uint64_t life;
    position::Position position;
    std::uint64_t experience_gain;
    tick::Tick ticks_between_steps;
    std::uint8_t color;
};

// A new monster of `type` standing at `position`.
std::unique_ptr<Monster> create_monster_by_type(MonsterType type, position::Position position);

}  // namespace kelvorn::monster
