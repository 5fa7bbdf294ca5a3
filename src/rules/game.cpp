/*
 * Applies the rules that need the player and a level at once, with every access to a level going
 * through a checked index. A player's step runs as a chain: the move changes the position and
 * uncovers cells, the fight looks at the cell he now stands on, a surviving monster sends him back
 * through the same move routine, and collecting comes last. Looking up his cell goes through the
 * level's discovered map, so each position change here is followed by a discover call. Ticks and
 * potions enter separately but write to the same message log.
 */
#include "rules/game.hpp"

#include <string>
#include <utility>

#include "dungeon/level_generator.hpp"
#include "rules/fatal.hpp"
#include "rules/fight.hpp"

namespace kelvorn::game {
namespace {

std::vector<level::Level> generate_levels() {
    std::vector<level::Level> levels;
    levels.reserve(LEVEL_COUNT);
    for (std::uint64_t i = 0; i < LEVEL_COUNT; ++i) {
        // The two flags mark the ends of the dungeon: with four levels, index 0 gets (true,
        // false), 1 and 2 get (false, false), and 3 gets (false, true).
        auto generator = level_generator::LevelGenerator::generate(i, i == 0, i == LEVEL_COUNT - 1);
        // NOLINTNEXTLINE(performance-move-const-arg): render() takes the generator as an rvalue
        levels.push_back(std::move(generator).render());
    }
    return levels;
}

using position::low16;

Offset reverse(std::int16_t dx, std::int16_t dy) {
    return {static_cast<std::int16_t>(-dx), static_cast<std::int16_t>(-dy)};
}

}  // namespace

Game::Game(player::Player player_) : Game(std::move(player_), generate_levels()) {}

Game::Game(player::Player player_, std::vector<level::Level> levels_)
    : player(std::move(player_)), levels(std::move(levels_)) {
    // Fetching level 0 through the check makes an empty list of levels stop the program here
    // instead of reading past the vector.
    level::Level& first = get_mutable_level(0);
    player.position = {0, first.start.x, first.start.y};
    first.discover(player.position);
}

GameState Game::get_game_state() const {
    // Death is tested before the exit, so a player whose life runs out on the exit cell has lost,
    // not won.
    if (player.life < 1) {
        return GameState::Dead;
    }
    if (element_under_player().cell == level::CellType::Exit) {
        return GameState::Won;
    }
    return GameState::Running;
}

level::Level& Game::get_mutable_level(std::uint64_t index) {
    check_level_index(index);
    return levels[static_cast<std::size_t>(index)];
}

const level::Level& Game::current_level() const {
    check_level_index(player.position.level);
    return levels[static_cast<std::size_t>(player.position.level)];
}

void Game::check_level_index(std::uint64_t index) const {
    // Indexes are unsigned, so this one comparison also catches a step above level 0, which wraps
    // to a huge value.
    if (index >= levels.size()) {
        fatal::internal_error("level index " + std::to_string(index) + " outside the game's " +
                              std::to_string(levels.size()) + " levels!");
    }
}

level::LevelElement Game::element_under_player() const {
    return current_level().get_element(low16(player.position.x), low16(player.position.y));
}

Offset Game::move_player(std::int16_t dx, std::int16_t dy) {
    const std::uint64_t current = player.position.level;
    const level::Level& here = get_mutable_level(current);
    // Off the board or into rock (seen or not): refused.
    if (!here.can_player_move(player, dx, dy)) {
        return reverse(dx, dy);
    }

    const std::uint16_t tx = position::offset16(player.position.x, dx);
    const std::uint16_t ty = position::offset16(player.position.y, dy);
    // This query reports unseen cells as Undiscovered, which would hide a staircase. A one-cell
    // step avoids that because the 3 x 3 block uncovered after the previous move already includes
    // its target.
    const auto element =
        here.get_element(static_cast<std::int16_t>(tx), static_cast<std::int16_t>(ty));
    if (element.cell == level::CellType::StairsDown) {
        const std::uint64_t below = current + 1;
        // The lookup comes before the message and the position change, so a missing level stops
        // the program with both still untouched. The message counts from 1: going down from index
        // 0 logs level 2.
        const level::Level& next = get_mutable_level(below);
        messages.push_front("you climb down to level " + std::to_string(below + 1) + ".");
        player.position = {below, next.start.x, next.start.y};
        // The climb has already placed the player, so a zero offset keeps the shared code below
        // from moving him off the arrival cell.
        dx = 0;
        dy = 0;
    } else if (element.cell == level::CellType::StairsUp) {
        // On the first level this wraps to an index no level has, which stops the program.
        const std::uint64_t above = current - 1;
        const level::Level& previous = get_mutable_level(above);
        messages.push_front("you climb up to level " + std::to_string(above + 1) + ".");
        player.position = {above, previous.end.x, previous.end.y};
        dx = 0;
        dy = 0;
    }
    player.position.change(dx, dy);
    get_mutable_level(player.position.level).discover(player.position);
    return reverse(dx, dy);
}

bool Game::player_fights_monster() {
    const auto element = element_under_player();
    // A monster killed earlier lies here until the level clears it: it is not fought
    // (or paid for) a second time.
    if (element.monster == nullptr || element.monster->is_dead()) {
        return true;
    }
    monster::Monster& monster = *element.monster;
    if (fight::player_strikes(player, monster, messages)) {
        player.experience += monster.get_experience_gain();
        return true;
    }
    fight::monster_strikes(monster, player, messages);
    return false;
}

void Game::player_collects_artifact() {
    // The dead pick nothing up: a potion must not bring back a player whose life ran out.
    if (player.life < 1) {
        return;
    }
    const auto element = element_under_player();
    if (element.artifact != nullptr) {
        element.artifact->collect(player, messages);
    }
}

void Game::player_steps(std::int16_t dx, std::int16_t dy) {
    const Offset back = move_player(dx, dy);
    if (!player_fights_monster()) {
        // After a climb the offset is (0, 0), yet this call still examines the cell under him, so
        // standing on stairs takes him through them again. No second fight follows on the cell he
        // returns to.
        move_player(back.dx, back.dy);
    }
    player_collects_artifact();
}

void Game::player_drinks_potion() {
    const std::uint64_t health = player.consume_inventory();
    if (health != 0) {
        messages.push_front("used a potion from inventory and gained " + std::to_string(health) +
                            " health.");
    }
}

void Game::update_level(tick::Tick ticks) {
    // Only the level the player is on gets the tick; monsters on the others stand still until he
    // returns.
    get_mutable_level(player.position.level).update(ticks, player, messages);
}

}  // namespace kelvorn::game
