/*
 * Builds the closing text from the game's state and counters, then draws it in a fixed-size box
 * centred on the frame. The sign of the box's top-left corner picks the route: straight onto the
 * frame, or through a box-sized frame copied over cell by cell. Both routes share one drawing
 * helper, so the box looks the same either way.
 */
#include "frontend/end_screen.hpp"

#include <array>

#include "tui/box.hpp"
#include "tui/colour.hpp"
#include "tui/text.hpp"

namespace kelvorn::end_screen {

std::string_view ending_text(game::GameState state) {
    switch (state) {
        case game::GameState::Dead:
            return DIED_TEXT;
        case game::GameState::Won:
            return WON_TEXT;
        case game::GameState::Running:
            break;
    }
    return QUIT_TEXT;
}

std::string end_text(const game::Game& game, std::chrono::nanoseconds play_time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(play_time).count();
    std::string text(ending_text(game.get_game_state()));
    text += "\nYou gained ";
    text += std::to_string(game.player.experience);
    text += " experience.\nYou collected ";
    text += std::to_string(game.player.gold);
    text += " gold.\nYou played ";
    // A negative play time counts as 0; cast to unsigned as it is, -1 would print as
    // 18446744073709551615.
    text += std::to_string(static_cast<std::uint64_t>(seconds < 0 ? 0 : seconds));
    text += " seconds.";
    return text;
}

namespace {

void draw_box_at(tui::Frame& frame, tui::Rect area, const game::Game& game,
                 std::chrono::nanoseconds play_time) {
    const std::array titles = {tui::Title{END_TITLE, tui::TitlePlace::TopCentre},
                               tui::Title{QUIT_HINT, tui::TitlePlace::BottomLeft}};
    const tui::Box box{tui::Sides::all(), tui::WHITE, tui::BLACK, titles};
    draw_box(frame, area, box);
    tui::draw_text(frame, tui::inner_area(area, box.sides), end_text(game, play_time),
                   tui::text_colour(box));
}

}  // namespace

void draw_end_screen(tui::Frame& frame, const game::Game& game,
                     std::chrono::nanoseconds play_time) {
    const int left = frame.width() / 2 - END_BOX_WIDTH / 2;
    const int top = frame.height() / 2 - END_BOX_HEIGHT / 2;
    // Both must be non-negative before the casts to 16 bits: a frame 30 wide gives left = 15 - 20
    // = -5, which would wrap to 65531.
    if (left >= 0 && top >= 0) {
        // Past the right or bottom edge the frame clips by itself.
        draw_box_at(frame,
                    tui::Rect{static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top),
                              END_BOX_WIDTH, END_BOX_HEIGHT},
                    game, play_time);
        return;
    }
    // A box that starts left of or above the frame is drawn on a frame of its own and the part
    // that falls inside is copied over.
    tui::Frame box_frame(END_BOX_WIDTH, END_BOX_HEIGHT);
    draw_box_at(box_frame, box_frame.area(), game, play_time);
    for (int y = 0; y < END_BOX_HEIGHT; ++y) {
        for (int x = 0; x < END_BOX_WIDTH; ++x) {
            // Positions outside the frame yield a null cell and are skipped. With left = -5 and a
            // frame 30 wide, box columns 5 to 34 land in frame columns 0 to 29.
            if (tui::Cell* cell = frame.cell(left + x, top + y)) {
                *cell = *box_frame.cell(x, y);
            }
        }
    }
}

}  // namespace kelvorn::end_screen
