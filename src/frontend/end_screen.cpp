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
    text += std::to_string(static_cast<std::uint64_t>(seconds < 0 ? 0 : seconds));
    text += " seconds.";
    return text;
}

void draw_end_screen(tui::Frame& frame, const game::Game& game,
                     std::chrono::nanoseconds play_time) {
    // The box is drawn on a frame of its own and copied over, so a placement left of or above the
    // frame clips like everything else.
    tui::Frame box_frame(END_BOX_WIDTH, END_BOX_HEIGHT);
    const std::array titles = {tui::Title{END_TITLE, tui::TitlePlace::TopCentre},
                               tui::Title{QUIT_HINT, tui::TitlePlace::BottomLeft}};
    const tui::Box box{tui::Sides::all(), tui::WHITE, tui::BLACK, titles};
    draw_box(box_frame, box_frame.area(), box);
    tui::draw_text(box_frame, tui::inner_area(box_frame.area(), box.sides),
                   end_text(game, play_time));

    const int left = frame.width() / 2 - END_BOX_WIDTH / 2;
    const int top = frame.height() / 2 - END_BOX_HEIGHT / 2;
    for (int y = 0; y < END_BOX_HEIGHT; ++y) {
        for (int x = 0; x < END_BOX_WIDTH; ++x) {
            if (tui::Cell* cell = frame.cell(left + x, top + y)) {
                *cell = *box_frame.cell(x, y);
            }
        }
    }
}

}  // namespace kelvorn::end_screen
