/*
 * Lays out the whole terminal for one frame of play. draw_play_screen first decides between the
 * size notice and the full screen, then centres a 120 x 43 block, fills green around it, and draws
 * the map with the two panels beside it. The rectangles are worked out from map_view_area's
 * corner, so moving that corner moves everything. The text is built anew from the game on each
 * call, and no state is kept.
 */
#include "frontend/play_screen.hpp"

#include <array>

#include "frontend/level_widget.hpp"
#include "tui/box.hpp"
#include "tui/colour.hpp"
#include "tui/text.hpp"

namespace kelvorn::play_screen {
namespace {

// The frame's green background. The map and the panels give every cell of the play screen a
// background of their own, so only the bands around it are filled.
void draw_green_around(tui::Frame& frame, tui::Rect screen) {
    const std::array<tui::Title, 0> no_titles{};
    const tui::Box green{tui::Sides{}, tui::DEFAULT, tui::GREEN, no_titles};
    const auto width = frame.width();
    const auto height = frame.height();
    // On a 140 x 50 terminal the block starts at (10, 3), so below is 46 and right is 130. That
    // leaves bands of 3 rows above, 4 rows below and 10 columns on either side. On a terminal of
    // exactly 120 x 43 all four bands have a zero width or height.
    const auto below = static_cast<std::uint16_t>(screen.y + screen.height);
    const auto right = static_cast<std::uint16_t>(screen.x + screen.width);
    draw_box(frame, tui::Rect{0, 0, width, screen.y}, green);
    draw_box(frame, tui::Rect{0, below, width, static_cast<std::uint16_t>(height - below)}, green);
    draw_box(frame, tui::Rect{0, screen.y, screen.x, screen.height}, green);
    draw_box(frame,
             tui::Rect{right, screen.y, static_cast<std::uint16_t>(width - right), screen.height},
             green);
}

void draw_size_notice(tui::Frame& frame) {
    const std::array titles = {tui::Title{SIZE_NOTICE_TITLE, tui::TitlePlace::TopLeft}};
    const tui::Box box{tui::Sides::all(), tui::WHITE, tui::BLACK, titles};
    draw_box(frame, frame.area(), box);
    tui::draw_text(frame, tui::inner_area(frame.area(), box.sides), size_notice(),
                   tui::text_colour(box));
}

// A side panel: a blue box with only its top side and a centred title; gives its inner area.
tui::Rect draw_panel(tui::Frame& frame, tui::Rect area, std::string_view title) {
    const std::array titles = {tui::Title{title, tui::TitlePlace::TopCentre}};
    const tui::Box box{tui::Sides{.top = true}, tui::WHITE, tui::BLUE, titles};
    draw_box(frame, area, box);
    // Only the top side is drawn, so the 21-row message panel leaves 20 rows for text.
    return tui::inner_area(area, box.sides);
}

void draw_messages(tui::Frame& frame, tui::Rect inner, const message_log::MessageLog& messages) {
    tui::TextWriter writer(frame, inner);
    // One string serves all the messages, so its storage can be reused from line to line.
    std::string line;
    for (const std::string& message : messages) {
        // The check comes before the line is built, so messages past the bottom of the panel cost
        // nothing.
        if (writer.full()) {
            break;
        }
        line.assign(MESSAGE_PREFIX);
        line.append(message);
        writer.write_line(line);
    }
}

}  // namespace

std::string size_notice() {
    return "Terminal needs to be at leas " + std::to_string(MIN_TERMINAL_WIDTH) + "x" +
           std::to_string(MIN_TERMINAL_HEIGHT) + "!";
}

std::string status_text(const game::Game& game) {
    const player::Player& player = game.player;
    std::string text;
    text.reserve(96);
    text += "Health: ";
    text += std::to_string(player.life);
    text += " of ";
    text += std::to_string(player.max_life);
    text += "\nExp: ";
    text += std::to_string(player.experience);
    text += "\nGold: ";
    text += std::to_string(player.gold);
    text += "\nLevel: ";
    // Levels count from 0 inside the game and from 1 on screen.
    text += std::to_string(player.position.level + 1);
    text += " of ";
    text += std::to_string(game::LEVEL_COUNT);
    text += "\nInventory used: ";
    text += std::to_string(player.inventory.size());
    text += " of ";
    text += std::to_string(player.inventory_capacity);
    return text;
}

tui::Rect map_view_area(std::uint16_t width, std::uint16_t height) {
    // Needs a terminal of at least 120 x 43, which draw_play_screen tests first: a width of 118
    // would give -1, and the cast would turn that into 65535. An odd spare column ends up on the
    // right, as a width of 121 gives x = 0.
    return tui::Rect{static_cast<std::uint16_t>((width - MIN_TERMINAL_WIDTH) / 2),
                     static_cast<std::uint16_t>((height - MIN_TERMINAL_HEIGHT) / 2), MAP_VIEW_WIDTH,
                     MAP_VIEW_HEIGHT};
}

void draw_play_screen(tui::Frame& frame, const game::Game& game) {
    if (shows_size_notice(frame.width(), frame.height())) {
        // The notice's black box covers the whole frame, green background and all.
        draw_size_notice(frame);
        return;
    }

    const tui::Rect map = map_view_area(frame.width(), frame.height());
    // With map.x = 10 the panels start at column 83, right after the map's 73 columns.
    const auto panels = static_cast<std::uint16_t>(map.x + MAP_VIEW_WIDTH);
    draw_green_around(frame, tui::Rect{map.x, map.y, MIN_TERMINAL_WIDTH, MIN_TERMINAL_HEIGHT});

    level_widget::render(map, frame, game);

    const std::string name_title = " " + game.player.name + " ";
    const tui::Rect status = draw_panel(
        frame, tui::Rect{panels, map.y, SIDE_PANEL_WIDTH, STATUS_PANEL_HEIGHT}, name_title);
    tui::draw_text(frame, status, status_text(game));

    const tui::Rect messages =
        draw_panel(frame,
                   tui::Rect{panels, static_cast<std::uint16_t>(map.y + STATUS_PANEL_HEIGHT),
                             SIDE_PANEL_WIDTH, MESSAGE_PANEL_HEIGHT},
                   MESSAGES_TITLE);
    draw_messages(frame, messages, game.messages);
}

}  // namespace kelvorn::play_screen
