// Artifacts: chests (gold) and potions (life), their constructors that draw amounts
// growing with depth, and what collecting each does to the player and the message log.
// When collected artifacts leave the board is the level's business.
#pragma once

#include <cstdint>
#include <string_view>

#include "rules/message_log.hpp"
#include "rules/monster.hpp"
#include "rules/position.hpp"

namespace kelvorn::player {
struct Player;
}

namespace kelvorn::artifacts {

class Artifact {
  public:
    virtual ~Artifact() = default;

    // What a player calls it, in lower case ("chest", "potion"), as the messages do.
    virtual std::string_view get_name() const = 0;
    virtual monster::Representation get_representation() const = 0;
    virtual const position::Position& get_immutable_position() const = 0;
    // Applies the artifact to the player and inserts its message at the front of the log.
    // A spent artifact (an opened chest, a drunk or stored potion) does nothing.
    virtual void collect(player::Player& player, message_log::MessageLog& messages) = 0;
    virtual bool was_collected() const = 0;

  protected:
    // Copies only of the concrete records (the inventory keeps potion copies).
    Artifact() = default;
    Artifact(const Artifact&) = default;
    Artifact& operator=(const Artifact&) = default;
};

class Chest final : public Artifact {
  public:
    static constexpr std::string_view NAME = "chest";

    // Gold uniform from 10·L + 10 to 20·L + 10, L being the position's level index.
    explicit Chest(position::Position position);

    std::string_view get_name() const override { return NAME; }
    monster::Representation get_representation() const override;
    const position::Position& get_immutable_position() const override { return position; }
    void collect(player::Player& player, message_log::MessageLog& messages) override;
    bool was_collected() const override { return gold == 0; }

    position::Position position;
    std::uint64_t gold = 0;
};

class Potion final : public Artifact {
  public:
    static constexpr std::string_view NAME = "potion";

    // Health uniform from L + 5 to 4·L + 5, L being the position's level index.
    explicit Potion(position::Position position);

    std::string_view get_name() const override { return NAME; }
    monster::Representation get_representation() const override;
    const position::Position& get_immutable_position() const override { return position; }
    void collect(player::Player& player, message_log::MessageLog& messages) override;
    bool was_collected() const override { return collected; }

    position::Position position;
    std::uint64_t health = 0;
    bool collected = false;
};

}  // namespace kelvorn::artifacts
