/*
 * Checks the five monster kinds against a table of expected values, then their hits and their loss
 * of life. Monsters are made by create_monster_by_type and used through their common interface; a
 * cast to Orc, the record behind every kind, gives access to fields such as life and damage range.
 * Hits come from the thread's generator, so the tests that draw them seed it first.
 */
#include "rules/monster.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rules/random.hpp"

namespace kelvorn {
namespace {

using monster::MonsterType;
using monster::Orc;

// Expected values of one kind. Both ends of the damage range are included, and ticks is the
// interval between steps.
struct Kind {
    MonsterType type;
    const char* name;
    const char* symbol;
    std::uint8_t color;
    std::uint64_t life;
    std::uint64_t lowest;
    std::uint64_t highest;
    std::uint64_t experience;
    std::uint64_t ticks;
};

const Kind KINDS[] = {
    {MonsterType::Rat, "rat", "r", 15, 2, 1, 2, 5, 5},
    {MonsterType::Orc, "orc", "O", 7, 4, 2, 3, 10, 10},
    {MonsterType::Snake, "snake", "s", 15, 3, 1, 4, 10, 20},
    {MonsterType::Skeleton, "skeleton", "S", 7, 3, 1, 5, 20, 10},
    {MonsterType::Spider, "spider", "s", 3, 3, 2, 3, 7, 7},
};

TEST(Monster, EachKindCarriesItsValues) {
    for (const auto& k : KINDS) {
        SCOPED_TRACE(k.name);
        const position::Position at{2, 11, 12};
        auto created = monster::create_monster_by_type(k.type, at);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->get_name(), k.name);
        EXPECT_EQ(created->get_representation().symbol, k.symbol);
        EXPECT_EQ(created->get_representation().color, k.color);
        EXPECT_EQ(created->get_experience_gain(), k.experience);
        EXPECT_TRUE(created->get_ticks_between_steps() == k.ticks);
        EXPECT_EQ(created->get_immutable_position(), at);
        EXPECT_FALSE(created->is_dead());

        // Casting a reference throws if the object is not an Orc, so a kind built on another type
        // would fail the test here.
        const auto& record = dynamic_cast<const Orc&>(*created);
        EXPECT_EQ(record.life, k.life);
        EXPECT_EQ(record.damage_range.lowest, k.lowest);
        EXPECT_EQ(record.damage_range.highest, k.highest);
    }
}

TEST(Monster, HitsCoverExactlyTheKindsRange) {
    random::seed_thread_rng(5);
    for (const auto& k : KINDS) {
        SCOPED_TRACE(k.name);
        auto m = monster::create_monster_by_type(k.type, {});
        std::map<std::uint64_t, int> seen;
        constexpr int draws = 20000;
        for (int i = 0; i < draws; ++i) {
            ++seen[m->damage()];
        }
        // The map is sorted by key, so its first and last entries are the weakest and the
        // strongest hit seen.
        EXPECT_EQ(seen.begin()->first, k.lowest);
        EXPECT_EQ(seen.rbegin()->first, k.highest);
        const auto values = static_cast<int>(k.highest - k.lowest + 1);
        // Together with the two ends, the count proves that no value in between is missing. It
        // also has to hold before the loop below can judge the spread.
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(values));
        for (const auto& [value, count] : seen) {
            // Allows a tenth either way: a skeleton has 5 values, so each should come up 4000
            // times, give or take 400. The fixed seed makes the counts repeat from run to run.
            EXPECT_NEAR(count, draws / values, draws / values / 10) << value;
        }
    }
}

TEST(Monster, LifeFallsToZeroAndStaysDead) {
    auto snake = monster::create_monster_by_type(MonsterType::Snake, {});
    snake->decrease_life(0);
    EXPECT_FALSE(snake->is_dead());
    EXPECT_EQ(dynamic_cast<Orc&>(*snake).life, 3U);

    snake->decrease_life(2);
    EXPECT_FALSE(snake->is_dead());
    // The snake has 3 - 2 = 1 life left here. Life is unsigned, so subtracting 5 without a floor
    // would wrap to a huge number and leave the snake alive.
    snake->decrease_life(5);
    EXPECT_TRUE(snake->is_dead());
    EXPECT_EQ(dynamic_cast<Orc&>(*snake).life, 0U) << "no wrap below 0";
    snake->decrease_life(1);
    EXPECT_TRUE(snake->is_dead());
}

TEST(Monster, HitsAreDrawnFromTheThreadsSeededSource) {
    // Seeding the thread's source repeats every kind's hits, and each hit moves that source on.
    for (const auto& k : KINDS) {
        SCOPED_TRACE(k.name);
        auto m = monster::create_monster_by_type(k.type, {});
        std::vector<std::uint64_t> first;
        random::seed_thread_rng(31);
        for (int i = 0; i < 40; ++i) {
            first.push_back(m->damage());
        }
        // One more draw after the 40 hits marks how far the generator has moved. If it matches in
        // both runs, the hits used up the same draws as well as giving the same values.
        const std::uint64_t after_first = random::thread_rng().uniform_below(1U << 30U);
        std::vector<std::uint64_t> again;
        random::seed_thread_rng(31);
        for (int i = 0; i < 40; ++i) {
            again.push_back(m->damage());
        }
        const std::uint64_t after_again = random::thread_rng().uniform_below(1U << 30U);
        EXPECT_EQ(first, again);
        EXPECT_EQ(after_first, after_again);
        random::seed_thread_rng(31);
        // Drawn directly after seeding, this is what the probe above would have returned if the
        // hits had taken their numbers from elsewhere.
        const std::uint64_t untouched = random::thread_rng().uniform_below(1U << 30U);
        EXPECT_NE(after_first, untouched) << "a hit draws from the thread's source";
    }
}

}  // namespace
}  // namespace kelvorn
