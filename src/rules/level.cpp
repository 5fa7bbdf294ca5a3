#include "rules/level.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "rules/fatal.hpp"
#include "rules/player.hpp"

namespace kelvorn::level {
namespace {

// The step a monster's draw of 0 to 4 proposes.
constexpr std::array<std::array<std::int16_t, 2>, 5> STEPS{
    {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// The x and y a 16-bit step leads to, when that stays on the board.
struct Target {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
};

std::optional<Target> step_target(std::uint64_t x, std::uint64_t y, std::int16_t dx,
                                  std::int16_t dy) {
    const std::uint16_t tx = position::offset16(x, dx);
    const std::uint16_t ty = position::offset16(y, dy);
    if (!on_board(tx, ty)) {
        return std::nullopt;
    }
    return Target{tx, ty};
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
    const auto target = step_target(player.position.x, player.position.y, dx, dy);
    return target.has_value() && cell_at(target->x, target->y) != CellType::Wall;
}

void Level::update(tick::Tick tick, player::Player& player, message_log::MessageLog& messages) {
    // 1. At most one collected artifact leaves the board.
    const auto collected =
        std::find_if(artifacts.begin(), artifacts.end(),
                     [](const auto& artifact) { return artifact->was_collected(); });
    if (collected != artifacts.end()) {
        artifacts.erase(collected);
    }

    // 2. Every living monster whose step interval divides the tick takes one step.
    const auto taken = [this](const Target& target) {
        return std::any_of(monsters.begin(), monsters.end(), [&](const auto& other) {
            const position::Position& at = other->get_immutable_position();
            return at.x == target.x && at.y == target.y;
        });
    };
    const auto acceptable = [&](const position::Position& from, std::int16_t dx,
                                std::int16_t dy) -> bool {
        const auto target = step_target(from.x, from.y, dx, dy);
        return target.has_value() && !taken(*target) &&
               cell_at(target->x, target->y) != CellType::Wall;
    };

    const std::size_t count = monsters.size();
    for (std::size_t i = 0; i < count; ++i) {
        monster::Monster& monster = *monsters[i];
        if (monster.is_dead()) {
            continue;
        }
        const tick::Tick interval = monster.get_ticks_between_steps();
        if (interval == 0) {
            fatal::internal_error("a monster's step interval is 0!");
        }
        if (tick % interval != 0) {
            continue;
        }

        // Walled in or boxed in by other monsters: it waits this tick, without drawing.
        const position::Position& from = monster.get_immutable_position();
        const bool can_step = std::any_of(STEPS.begin() + 1, STEPS.end(), [&](const auto& step) {
            return acceptable(from, step[0], step[1]);
        });
        if (!can_step) {
            continue;
        }

        std::int16_t dx = 0;
        std::int16_t dy = 0;
        do {
            const std::uint64_t choice = rng->uniform_inclusive(0, 4);
            dx = STEPS[choice][0];
            dy = STEPS[choice][1];
        } while (!acceptable(from, dx, dy));

        position::Position& position = monster.get_position();
        position.change(dx, dy);
        if (position.x != player.position.x || position.y != player.position.y) {
            continue;
        }

        // Stepping onto the player is an attack, answered by the player's counter-blow.
        const std::uint64_t hit = monster.damage();
        const std::int16_t d = position::low16(hit);
        player.change_life(static_cast<std::int16_t>(-d));
        const std::string name(monster.get_name());
        messages.push_front(name + " hits you for " + std::to_string(d) + " damage.");

        const std::uint64_t blow = player.damage();
        monster.decrease_life(blow);
        if (monster.is_dead()) {
            messages.push_front("you hit " + name + " for " + std::to_string(blow) +
                                " damage and kill it.");
        } else {
            messages.push_front("you hit " + name + " for " + std::to_string(blow) + " damage.");
        }

        if (player.life > 0) {
            position.change(static_cast<std::int16_t>(-dx), static_cast<std::int16_t>(-dy));
        }
    }

    // 3. At most one dead monster leaves the board.
    const auto dead = std::find_if(monsters.begin(), monsters.end(),
                                   [](const auto& monster) { return monster->is_dead(); });
    if (dead != monsters.end()) {
        monsters.erase(dead);
    }
}

}  // namespace kelvorn::level
