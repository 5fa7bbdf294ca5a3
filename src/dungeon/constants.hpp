// The per-level tables of the dungeon: which room types fill a level's slots and which
// monster kinds live in its monster rooms, given as percentages and handed out as ranges
// of a roll from 1 to 100. Drawing the rolls is the level generator's business.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dungeon/room.hpp"
#include "rules/fatal.hpp"
#include "rules/monster.hpp"

namespace kelvorn::constants {

// Every roll against a level's table is drawn uniformly from 1 to 100, both included; the
// ranges of each level tile exactly these rolls.
inline constexpr std::uint64_t LOWEST_ROLL = 1;
inline constexpr std::uint64_t HIGHEST_ROLL = 100;

// Rolls lowest..=highest, both included.
struct RollRange {
    std::uint8_t lowest = 0;
    std::uint8_t highest = 0;

    constexpr bool contains(std::uint64_t roll) const { return lowest <= roll && roll <= highest; }
    friend bool operator==(const RollRange&, const RollRange&) = default;
};

// One kind's share of a level, in percent.
template <class Kind>
struct KindPercentage {
    Kind kind;
    std::uint8_t percent = 0;
};

// One kind's range of rolls.
template <class Kind>
struct KindRange {
    Kind kind;
    RollRange range;
};

// One level's map from kind to rolls, kept in the order of the table it came from. The
// ranges of a level are disjoint and together cover 1..=100.
template <class Kind>
using LevelRanges = std::vector<KindRange<Kind>>;

using RoomTypeTable = std::vector<LevelRanges<room::RoomType>>;
using MonsterTable = std::vector<LevelRanges<monster::MonsterType>>;

// Room types per level, index 0 first. Built and checked afresh on every call.
RoomTypeTable get_room_type_per_level();

// Monster kinds per level, index 0 first. Built and checked afresh on every call.
MonsterTable get_monsters_per_level();

// The kind whose range holds `roll`, none when no range does.
template <class Kind>
std::optional<Kind> select(const LevelRanges<Kind>& level, std::uint64_t roll) {
    for (const auto& entry : level) {
        if (entry.range.contains(roll)) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

// The range a kind owns on a level, none when the level does not list it.
template <class Kind>
std::optional<RollRange> range_of(const LevelRanges<Kind>& level, Kind kind) {
    for (const auto& entry : level) {
        if (entry.kind == kind) {
            return entry.range;
        }
    }
    return std::nullopt;
}

// The sum of one level's percentages, in full width: a byte-sized sum could wrap round to 100.
template <class Level>
constexpr std::uint64_t total_percent(const Level& level) {
    std::uint64_t total = 0;
    for (const auto& share : level) {
        total += share.percent;
    }
    return total;
}

// True when every level's percentages add up to exactly 100. The game's own tables are checked
// by the compiler with it; percentages_to_ranges checks again when it runs, as the rules require.
template <class Levels>
constexpr bool every_level_adds_up(const Levels& levels) {
    return std::all_of(std::begin(levels), std::end(levels),
                       [](const auto& level) { return total_percent(level) == HIGHEST_ROLL; });
}

// Stops the program: the level numbered `level_number` (from 1) adds up to `sum`, not 100.
[[noreturn]] void percentages_do_not_add_up(std::uint64_t sum, std::uint64_t level_number);

// Turns each level's percentages, in table order, into consecutive ranges starting at 1. The
// levels are any sequence of sequences of KindPercentage (the game's fixed tables, a test's
// vectors). Levels are checked in order; the first whose percentages do not add up to exactly
// 100 stops the program.
template <class Levels>
auto percentages_to_ranges(const Levels& levels) {
    using Kind = decltype(Levels::value_type::value_type::kind);
    std::vector<LevelRanges<Kind>> result;
    result.reserve(std::size(levels));
    std::uint64_t level_number = 0;
    for (const auto& level : levels) {
        ++level_number;
        if (const std::uint64_t total = total_percent(level); total != HIGHEST_ROLL) {
            percentages_do_not_add_up(total, level_number);
        }
        LevelRanges<Kind> ranges;
        std::uint8_t running = 0;
        for (const auto& [kind, percent] : level) {
            const auto lowest = static_cast<std::uint8_t>(running + 1);
            const auto highest = static_cast<std::uint8_t>(running + percent);
            ranges.push_back({kind, {lowest, highest}});
            running = highest;
        }
        result.push_back(std::move(ranges));
    }
    return result;
}

}  // namespace kelvorn::constants
