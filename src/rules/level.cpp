#include "rules/level.hpp"

#include <algorithm>
#include <array>

#include "rules/fatal.hpp"
#include "rules/fight.hpp"
#include "rules/player.hpp"

namespace kelvorn::level {
namespace {

using position::Offset;

// The step a monster's draw of 0 to 4 proposes: stay, right, left, down, up.
constexpr std::array<Offset, 5> STEPS{{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// The cell a 16-bit step leads to, when that stays on the board.
std::optional<Coordinates> step_target(std::uint64_t x, std::uint64_t y, Offset step) {
    const std::uint16_t tx = position::offset16(x, step.dx);
    const std::uint16_t ty = position::offset16(y, step.dy);
    if (!on_board(tx, ty)) {
        return std::nullopt;
    }
    return Coordinates{tx, ty};
}

// Whether any monster, dead or alive, stands on the cell (levels are not compared).
bool taken_by_a_monster(const Level& level, Coordinates cell) {
    return std::any_of(level.monsters.begin(), level.monsters.end(), [&](const auto& monster) {
        const position::Position& at = monster->get_immutable_position();
        return at.x == cell.x && at.y == cell.y;
    });
}

// A monster may step onto any cell of the board that is not rock and that no monster
// holds: stairs, the start, the exit and artifacts do not stop it.
inline bool monster_may_step(const Level& level, const position::Position& from, Offset step) {
    const auto target = step_target(from.x, from.y, step);
    return target.has_value() && level.cell_at(target->x, target->y) != CellType::Wall &&
           !taken_by_a_monster(level, *target);
}

bool has_a_way_out(const Level& level, const position::Position& from) {
    return std::any_of(STEPS.begin() + 1, STEPS.end(),
                       [&](Offset step) { return monster_may_step(level, from, step); });
}

// Draws steps until one is allowed; the caller made sure one is.
Offset draw_step(const Level& level, const position::Position& from) {
    Offset step;
    do {
        const std::uint64_t choice = level.rng->uniform_inclusive(0, STEPS.size() - 1);
        step = STEPS[static_cast<std::size_t>(choice)];
    } while (!monster_may_step(level, from, step));
    return step;
}

// Living monsters act on the ticks their step interval divides.
bool is_due(const monster::Monster& monster, tick::Tick tick) {
    if (monster.is_dead()) {
        return false;
    }
    const tick::Tick interval = monster.get_ticks_between_steps();
    if (interval == 0) {
        fatal::internal_error("a monster's step interval is 0!");
    }
    return tick % interval == 0;
}

// The monster's hit and the player's counter-blow; unless the player died of the hit, the
// monster goes back the way it came.
void attack(monster::Monster& monster, Offset step, player::Player& player,
            message_log::MessageLog& messages) {
    fight::monster_strikes(monster, player, messages);
    fight::player_strikes(player, monster, messages);
    if (player.life > 0) {
        monster.get_position().change(static_cast<std::int16_t>(-step.dx),
                                      static_cast<std::int16_t>(-step.dy));
    }
}

// One step of a due monster; walled in or boxed in by other monsters, it waits this tick
// without drawing. Stepping onto the player is an attack.
void act(const Level& level, monster::Monster& monster, player::Player& player,
         message_log::MessageLog& messages) {
    const position::Position& from = monster.get_immutable_position();
    if (!has_a_way_out(level, from)) {
        return;
    }
    const Offset step = draw_step(level, from);
    position::Position& position = monster.get_position();
    position.change(step.dx, step.dy);
    if (position.x == player.position.x && position.y == player.position.y) {
        attack(monster, step, player, messages);
    }
}

// Removes the first element of `list` that `matches`, if any; the others keep their order.
template <class List, class Predicate>
void erase_first(List& list, Predicate matches) {
    const auto found = std::find_if(list.begin(), list.end(), matches);
    if (found != list.end()) {
        list.erase(found);
    }
}

}  // namespace

CellGrid walls() {
    CellGrid grid{};
    grid.fill(CellType::Wall);
    return grid;
}

LevelElement Level::get_element(std::int16_t x, std::int16_t y) const {
    if (x < 0 || y < 0) {
        return {};
    }
    const auto ux = static_cast<std::uint64_t>(x);
    const auto uy = static_cast<std::uint64_t>(y);
    if (!on_board(ux, uy)) {
        return {};
    }
    if (!is_discovered(ux, uy)) {
        return {nullptr, CellType::Undiscovered, nullptr};
    }
    const position::Position here{index, ux, uy};
    LevelElement element{nullptr, cell_at(ux, uy), nullptr};
    for (const auto& monster : monsters) {
        if (monster->get_immutable_position() == here) {
            element.monster = monster.get();
        }
    }
    for (const auto& artifact : artifacts) {
        if (artifact->get_immutable_position() == here) {
            element.artifact = artifact.get();
        }
    }
    return element;
}

void Level::discover(const position::Position& position) {
    const std::uint64_t x = position.x;
    const std::uint64_t y = position.y;
    if (!on_board(x, y)) {
        fatal::internal_error("discover: position outside the board!");
    }
    const auto uncover = [this](std::uint64_t cx, std::uint64_t cy) {
        discovered[cell_index(cx, cy)] = 1;
    };

    // The 3 x 3 block; on column 0 or row 0 the unsigned lower bound wraps and the block
    // is empty (the player never stands there).
    const std::uint64_t last_x = std::min(x + 1, LEVEL_WIDTH - 1);
    const std::uint64_t last_y = std::min(y + 1, LEVEL_HEIGHT - 1);
    for (std::uint64_t cx = x - 1; cx <= last_x; ++cx) {
        for (std::uint64_t cy = y - 1; cy <= last_y; ++cy) {
            uncover(cx, cy);
        }
    }

    // Four short rays; each uncovers the first wall it meets and stops there.
    const auto ray = [&](std::int64_t step_x, std::int64_t step_y, std::int64_t first,
                         std::int64_t last) {
        for (std::int64_t i = first; i <= last; ++i) {
            const std::int64_t cx = static_cast<std::int64_t>(x) + step_x * i;
            const std::int64_t cy = static_cast<std::int64_t>(y) + step_y * i;
            if (cx < 0 || cy < 0 ||
                !on_board(static_cast<std::uint64_t>(cx), static_cast<std::uint64_t>(cy))) {
                return;
            }
            const auto ux = static_cast<std::uint64_t>(cx);
            const auto uy = static_cast<std::uint64_t>(cy);
            uncover(ux, uy);
            if (cell_at(ux, uy) == CellType::Wall) {
                return;
            }
        }
    };
    ray(1, 0, 0, 2);   // right: x, x+1, x+2
    ray(0, 1, 0, 2);   // down: y, y+1, y+2
    ray(-1, 0, 1, 2);  // left: x-1, x-2
    ray(0, -1, 1, 2);  // up: y-1, y-2
}

bool Level::can_player_move(const player::Player& player, std::int16_t dx, std::int16_t dy) const {
    const auto target = step_target(player.position.x, player.position.y, {dx, dy});
    return target.has_value() && cell_at(target->x, target->y) != CellType::Wall;
}

void Level::update(tick::Tick tick, player::Player& player, message_log::MessageLog& messages) {
    erase_first(artifacts, [](const auto& artifact) { return artifact->was_collected(); });
    // Monsters are visited by index: an attack never adds or removes one.
    const std::size_t count = monsters.size();
    for (std::size_t i = 0; i < count; ++i) {
        monster::Monster& monster = *monsters[i];
        if (is_due(monster, tick)) {
            act(*this, monster, player, messages);
        }
    }
    erase_first(monsters, [](const auto& monster) { return monster->is_dead(); });
}

}  // namespace kelvorn::level
