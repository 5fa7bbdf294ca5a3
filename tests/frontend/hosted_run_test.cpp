// Runs driven by a host's calls: nothing before the first start, a first frame in full and none
// for an unchanged screen, the screen's size kept from one run to the next, and `q` `q` ending a
// run. On an injected clock, with a seeded dungeon.
#include "frontend/hosted_run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "rules/random.hpp"

namespace kelvorn::hosted_run {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view SIZE_NOTICE = "Terminal needs to be at leas 120x43!";

bool has(std::string_view bytes, std::string_view text) {
    return bytes.find(text) != std::string_view::npos;
}

// Runs the pass due at `now`, if one is, then draws; the bytes drawn.
std::string step_and_render(HostedRun& run, tui::Time now) {
    run.step(now);
    return std::string(run.render());
}

TEST(HostedRun, NothingRunsBeforeTheFirstStart) {
    HostedRun run("v-test");
    EXPECT_TRUE(run.over());
    EXPECT_FALSE(run.deadline().has_value());
    EXPECT_FALSE(run.step(1s));
    run.feed("q", 1s);
    run.resize({100, 30});
    EXPECT_EQ(run.render(), "");
    EXPECT_EQ(run.last_frame(), nullptr);
}

TEST(HostedRun, DrawsTheFirstFrameInFullAndNothingForAnUnchangedOne) {
    random::seed_thread_rng(1316);
    HostedRun run("v-test");
    run.start("Ada", 0s);
    EXPECT_FALSE(run.over());
    ASSERT_TRUE(run.deadline().has_value());
    const std::string first = step_and_render(run, 0s);
    EXPECT_TRUE(has(first, "Health"));
    EXPECT_TRUE(has(first, "Ada"));
    EXPECT_EQ(run.last_frame(), run.render().data());
    EXPECT_EQ(run.render(), "");
}

TEST(HostedRun, KeepsTheScreensSizeFromOneRunToTheNext) {
    random::seed_thread_rng(1316);
    HostedRun run("v-test");
    run.resize({100, 30});
    run.start("Ada", 0s);
    EXPECT_TRUE(has(step_and_render(run, 0s), SIZE_NOTICE));
    run.resize({120, 43});
    const std::string resized = step_and_render(run, 1ms);
    EXPECT_TRUE(has(resized, "Health"));
    EXPECT_FALSE(has(resized, SIZE_NOTICE));

    run.start("Bo", 2s);
    const std::string next = step_and_render(run, 2s);
    EXPECT_TRUE(has(next, "Health"));
    EXPECT_TRUE(has(next, "Bo"));
}

TEST(HostedRun, QuitTwiceEndsTheRun) {
    random::seed_thread_rng(1316);
    HostedRun run("v-test");
    run.start("", 0s);
    EXPECT_TRUE(has(step_and_render(run, 0s), "Unknown"));
    run.feed("q", 1s);
    EXPECT_TRUE(has(step_and_render(run, 1s), "Game ended"));
    EXPECT_FALSE(run.over());
    run.feed("q", 2s);
    EXPECT_TRUE(run.step(2s));
    EXPECT_TRUE(run.over());
    EXPECT_FALSE(run.deadline().has_value());
}

}  // namespace
}  // namespace kelvorn::hosted_run
