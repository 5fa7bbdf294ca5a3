// Runs driven by a host that calls in rather than waits: it starts a game, hands over the bytes
// its terminal sent and the clock's readings, tells the screen's size, steps at the deadlines and
// takes the bytes of each frame. The browser's page is such a host (through the web entry), and so
// is the native half of the byte-identity test. Waiting and writing stay with the host; the run
// itself is the session's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontend/session.hpp"
#include "rules/game.hpp"
#include "tui/clock.hpp"
#include "tui/renderer.hpp"

namespace kelvorn::hosted_run {

// One run at a time, from its start to `q` on the end screen, and the screen's size, kept
// from one run to the next. The host's terminal shows direct colour.
class HostedRun {
  public:
    // `version` is what `v` logs in every run.
    explicit HostedRun(std::string version);

    // A new game with a new dungeon at `now`, for the player named by `name` (outside text,
    // cleaned as an account's name is, or the same fallback). Any earlier run ends.
    void start(std::string_view name, tui::Time now);

    // The terminal now has this size: the next frame is drawn in full, and the next pass comes at
    // once.
    void resize(tui::Size screen);

    // Bytes typed or pasted into the terminal, read at `now`.
    void feed(std::string_view bytes, tui::Time now);

    // Runs the pass due at `now`, if one is; true when one ran.
    bool step(tui::Time now);

    // When step must come next at the latest; nullopt once the run is over, or before the first.
    std::optional<tui::Time> deadline() const;

    // True once `q` on the end screen has ended the run, and before the first.
    bool over() const;

    // The bytes that make the terminal show the screen of the moment (none for an unchanged
    // frame), kept until the next call of render or start.
    std::string_view render();

    // True while the run's play screen shows only the size notice: its screen is too small.
    bool size_notice_shows() const;

    // The run of the moment in words (text_layer's JSON); "{}" before the first.
    std::string text() const;

    // The bytes the last render gave; null before the first.
    const char* last_frame() const { return run_ ? run_->frame.data() : nullptr; }

  private:
    // One game, the screen it draws on, and the bytes of its last frame (held by the renderer).
    struct Run {
        Run(game::Game game, const std::string& version, tui::Time now, tui::Size screen);

        session::Session session;
        tui::Renderer renderer;
        std::string_view frame;
    };

    std::string version_;
    tui::Size screen_;
    std::optional<Run> run_;
};

}  // namespace kelvorn::hosted_run
