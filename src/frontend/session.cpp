/*
 * Drives one game through play and its end screen without waiting itself: the caller feeds bytes
 * and resizes, calls step by the time deadline gives, and draws. A pass takes at most one event
 * and goes to play_pass or end_pass by phase, which moves from play to Ending to Over. Times given
 * to feed and step also raise latest_, which play_time and deadline read.
 */
#include "frontend/session.hpp"

#include <algorithm>
#include <utility>

#include "frontend/end_screen.hpp"
#include "frontend/play_loop.hpp"
#include "frontend/play_screen.hpp"

namespace kelvorn::session {

Session::Session(game::Game game, std::string version, Time now)
    : game_(std::move(game)),
      version_(std::move(version)),
      started_(now),
      last_pass_(now),
      latest_(now) {}

void Session::feed(std::string_view bytes, Time now) {
    latest_ = std::max(latest_, now);
    input_.feed(bytes, now);
}

void Session::resize() {
    resized_ = true;
}

bool Session::step(Time now) {
    latest_ = std::max(latest_, now);
    if (over()) {
        return false;
    }
    const std::optional<tui::Event> event = take_event(now);
    // An event runs a pass at once; without one the pace must have elapsed since the last pass.
    if (!event && now < last_pass_ + pace()) {
        return false;
    }
    last_pass_ = now;
    if (playing()) {
        play_pass(event, now);
    } else {
        end_pass(event);
    }
    return true;
}

Time Session::deadline() const {
    if (over()) {
        return Time::max();
    }
    if (resized_ || input_.has_event()) {
        // This time has already been reached, so the caller steps without waiting.
        return latest_;
    }
    Time next = last_pass_ + pace();
    if (const std::optional<Time> settle = input_.deadline()) {
        next = std::min(next, *settle);
    }
    return next;
}

void Session::draw(tui::Frame& frame) const {
    if (playing()) {
        play_screen::draw_play_screen(frame, game_);
    } else {
        end_screen::draw_end_screen(frame, game_, play_time());
    }
}

std::chrono::nanoseconds Session::play_time() const {
    return (playing() ? latest_ : play_ended_) - started_;
}

std::optional<tui::Event> Session::take_event(Time now) {
    if (std::exchange(resized_, false)) {
        tui::Event event;
        event.type = tui::Event::Type::Resize;
        return event;
    }
    return input_.next(now);
}

void Session::play_pass(const std::optional<tui::Event>& event, Time now) {
    // Counted before the pass runs, so a blocked step counts too.
    if (event && play_loop::is_step(*event)) {
        ++steps_;
    }
    if (play_loop::run_pass(game_, event, tick_, version_) == play_loop::PassOutcome::Continue) {
        ++tick_;
        return;
    }
    phase_ = Phase::Ending;
    // Freezes the play time, which would otherwise keep growing on the end screen.
    play_ended_ = now;
}

void Session::end_pass(const std::optional<tui::Event>& event) {
    if (event && play_loop::is_press_of(*event, U'q')) {
        phase_ = Phase::Over;
    }
}

}  // namespace kelvorn::session
