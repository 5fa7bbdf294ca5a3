/*
 * Keeps at most one run of the game and passes input, time and screen size on to its session; the
 * caller supplies the clock. Before the first start there is no run: input and steps do nothing,
 * the run counts as over and rendering gives an empty view.
 */
#include "frontend/hosted_run.hpp"

#include <utility>

#include "frontend/play_screen.hpp"
#include "frontend/player_name.hpp"
#include "frontend/text_layer.hpp"
#include "rules/player.hpp"
#include "tui/colour_mode.hpp"
#include "tui/frame.hpp"

namespace kelvorn::hosted_run {

HostedRun::Run::Run(game::Game game, const std::string& version, tui::Time now, tui::Size screen)
    : session(std::move(game), version, now) {
    renderer.set_colour_mode(tui::ColourMode::Direct);
    renderer.set_size(screen);
}

HostedRun::HostedRun(std::string version)
    : version_(std::move(version)),
      screen_{play_screen::MIN_TERMINAL_WIDTH, play_screen::MIN_TERMINAL_HEIGHT} {}

void HostedRun::start(std::string_view name, tui::Time now) {
    std::string cleaned = player_name::from_text(name);
    // The name is turned into its own string before this, so it may point into the old run; that
    // run is gone before the new game is built.
    run_.reset();
    run_.emplace(game::Game(player::Player(std::move(cleaned), player::PLAYER_START_LIFE)),
                 version_, now, screen_);
}

void HostedRun::resize(tui::Size screen) {
    // Kept even without a run, because the next start sizes its renderer from it.
    screen_ = screen;
    if (run_) {
        run_->renderer.set_size(screen_);
        run_->session.resize();
    }
}

void HostedRun::feed(std::string_view bytes, tui::Time now) {
    if (run_) {
        run_->session.feed(bytes, now);
    }
}

bool HostedRun::step(tui::Time now) {
    return run_ && run_->session.step(now);
}

std::optional<tui::Time> HostedRun::deadline() const {
    // Also covers a missing run, which makes the dereference below valid.
    if (over()) {
        return std::nullopt;
    }
    return run_->session.deadline();
}

bool HostedRun::over() const {
    return !run_ || run_->session.over();
}

bool HostedRun::size_notice_shows() const {
    return run_ && run_->session.playing() &&
           play_screen::shows_size_notice(screen_.width, screen_.height);
}

std::string HostedRun::text() const {
    return run_ ? text_layer::to_json(run_->session, screen_) : "{}";
}

std::string_view HostedRun::render() {
    if (!run_) {
        return {};
    }
    Run& run = *run_;
    // The returned view refers to what the run stores here, so use it before the next render or
    // start.
    run.frame = run.renderer.render([&run](tui::Frame& frame) { run.session.draw(frame); });
    return run.frame;
}

}  // namespace kelvorn::hosted_run
