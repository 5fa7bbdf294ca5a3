// One run of the game as a state machine, whatever the platform: fed the bytes the player types
// and readings of a clock, it runs the passes of the play loop and then of the end loop, draws the
// screen of the moment into any frame, and tells its driver when it must be woken next and when
// the run is over. Waiting, reading input and writing bytes belong to the drivers; the rules to
// the game; the key table to play_loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/game.hpp"
#include "rules/tick.hpp"
#include "tui/clock.hpp"
#include "tui/frame.hpp"
#include "tui/input_queue.hpp"
#include "tui/keys.hpp"

namespace kelvorn::session {

using tui::Time;

// Without input, a pass comes this long after the last one: the play loop's pace...
inline constexpr Time PLAY_PACE = std::chrono::milliseconds{100};
// ...and the end screen's.
inline constexpr Time END_PACE = std::chrono::milliseconds{16};

class Session {
  public:
    // Starts the run at `now` with a game already built; `version` is what `v` logs.
    Session(game::Game game, std::string version, Time now);

    // Bytes typed or pasted into the terminal, read at `now`.
    void feed(std::string_view bytes, Time now);

    // The screen changed size or was repainted: like any event, this makes the next pass come at
    // once.
    void resize();

    // Runs the pass due at `now`, if one is: with the next event when one is ready, otherwise an
    // empty one once the pace has passed since the last pass. At most one pass per call, so a
    // driver that was not called for a while gets one pass, not a burst to catch up. The play
    // loop's pass handles the event, then the level's tick; the tick counts passes. True when a
    // pass ran (the screen may have changed).
    bool step(Time now);

    // The latest time for the next step: the next pace, or sooner when a pending Esc settles; the
    // last time seen when an event is ready and a pass is due at once.
    Time deadline() const;

    // True while the play loop runs; false once the end screen shows.
    bool playing() const { return phase_ == Phase::Playing; }
    // True once `q` on the end screen has ended the run.
    bool over() const { return phase_ == Phase::Over; }

    // The play screen while playing, then the end screen, into a frame of any size.
    void draw(tui::Frame& frame) const;

    const game::Game& game() const { return game_; }
    // The passes the play loop has finished so far.
    tick::Tick tick() const { return tick_; }
    // The steps the player has tried so far (arrow presses, refused ones too): what is around him
    // is worth telling after each.
    std::uint64_t steps() const { return steps_; }
    // The time played: from the start until the play loop ended (until the last time seen while
    // it still runs). Showing the end screen adds nothing to it.
    std::chrono::nanoseconds play_time() const;

  private:
    enum class Phase : std::uint8_t { Playing, Ending, Over };

    // Without input, how long after the last pass the next one comes.
    Time pace() const { return playing() ? PLAY_PACE : END_PACE; }
    std::optional<tui::Event> take_event(Time now);
    void play_pass(const std::optional<tui::Event>& event, Time now);
    void end_pass(const std::optional<tui::Event>& event);

    game::Game game_;
    std::string version_;
    tui::InputQueue input_;
    bool resized_ = false;  // a resize waits to be the next pass's event

    Phase phase_ = Phase::Playing;
    tick::Tick tick_ = 0;
    std::uint64_t steps_ = 0;
    Time started_;
    Time last_pass_;     // when the last pass ran (the start before the first)
    Time latest_;        // the latest time seen
    Time play_ended_{};  // when the play loop ended
};

}  // namespace kelvorn::session
