/*
 * Puts the state of a game into words and into JSON. The surroundings text joins the open
 * directions with the sightings, each sighting worded by its offset from the player; the JSON
 * object embeds that text beside the status lines, messages, end text and map geometry. Nothing is
 * kept between calls: each reads the game or session through a const reference and builds its
 * result afresh. A sighting holds a view of its name, not a copy, so it must not outlive the text
 * it refers to.
 */
#include "frontend/text_layer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/end_screen.hpp"
#include "frontend/play_screen.hpp"
#include "rules/level.hpp"

namespace kelvorn::text_layer {
namespace {

// One step as a word and a unit offset. Rows grow downwards, so UP has a dy of -1.
struct Way {
    std::string_view name;
    std::int16_t dx;
    std::int16_t dy;
};
constexpr std::array<Way, 4> WAYS = {{{UP, 0, -1}, {DOWN, 0, 1}, {LEFT, -1, 0}, {RIGHT, 1, 0}}};

// Converts before subtracting, because an unsigned difference would wrap: from 7 to 5 must give
// -2, not a huge number.
std::int64_t signed_offset(std::uint64_t to, std::uint64_t from) {
    return static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
}

// Columns plus rows, as steps are never diagonal: 3 left and 4 down make 7. Walls and detours are
// not counted.
std::uint64_t steps_to(const Sighting& sighting) {
    const auto across = sighting.right < 0 ? -sighting.right : sighting.right;
    const auto along = sighting.down < 0 ? -sighting.down : sighting.down;
    return static_cast<std::uint64_t>(across) + static_cast<std::uint64_t>(along);
}

// The sort must be stable: sightings at equal distance keep the order they were added in.
void sort_nearest_first(std::vector<Sighting>& sightings) {
    std::stable_sort(sightings.begin(), sightings.end(), [](const Sighting& a, const Sighting& b) {
        return steps_to(a) < steps_to(b);
    });
}

// The stairs or the exit on a cell, by the words' names; empty for any other cell.
std::string_view feature_name(level::CellType type) {
    // The empty name for other cells is what sightings() tests to leave a cell out.
    switch (type) {
        case level::CellType::StairsDown:
            return STAIRS_DOWN;
        case level::CellType::StairsUp:
            return STAIRS_UP;
        case level::CellType::Exit:
            return EXIT;
        default:
            return {};
    }
}

// The lines of a text, as a JSON array of strings.
std::string json_lines(std::string_view text) {
    std::string json = "[";
    std::size_t from = 0;
    // The `<=` gives one more pass when `from` equals the size, so an empty text yields one empty
    // string and a final newline yields an empty last line. For "a\nb", `from` goes 0, 2, 4 and
    // the loop ends.
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        // Anything beyond the opening bracket means an element is already there, so a comma is
        // due.
        if (json.size() > 1) {
            json += ',';
        }
        json += json_string(text.substr(from, end - from));
        from = end + 1;
    }
    return json + "]";
}

}  // namespace

std::vector<std::string_view> open_directions(const game::Game& game) {
    const level::Level& level = game.current_level();
    std::vector<std::string_view> open;
    for (const Way& way : WAYS) {
        if (level.can_player_move(game.player, way.dx, way.dy)) {
            open.push_back(way.name);
        }
    }
    return open;
}

std::vector<Sighting> sightings(const game::Game& game) {
    const level::Level& level = game.current_level();
    const position::Position& at = game.player.position;
    const auto sighting_at = [&at](std::string_view what, const position::Position& where) {
        return Sighting{what, signed_offset(where.x, at.x), signed_offset(where.y, at.y)};
    };
    // The board check comes first, so is_discovered() is asked only about cells on the board.
    const auto seen = [&level](const position::Position& where) {
        return level::on_board(where.x, where.y) && level.is_discovered(where.x, where.y);
    };

    std::vector<Sighting> things;
    for (const auto& monster : level.monsters) {
        const position::Position& where = monster->get_immutable_position();
        if (!monster->is_dead() && seen(where)) {
            things.push_back(sighting_at(monster->get_name(), where));
        }
    }
    for (const auto& artifact : level.artifacts) {
        const position::Position& where = artifact->get_immutable_position();
        if (!artifact->was_collected() && seen(where)) {
            things.push_back(sighting_at(artifact->get_name(), where));
        }
    }
    // Sorted before the cut, so that what is dropped is the farthest.
    sort_nearest_first(things);
    // The minimum keeps resize() from growing the list with blank sightings: 9 things become 5,
    // but 2 stay 2.
    things.resize(std::min(things.size(), NEAREST_TOLD));

    // Added after the cut, so the stairs and the exit neither lose their place to nearer things
    // nor use up one of theirs.
    for (const level::Coordinates& cell : {level.start, level.end}) {
        const position::Position where{level.index, cell.x, cell.y};
        const std::string_view name = feature_name(level.cell_at(cell.x, cell.y));
        if (!name.empty() && seen(where)) {
            things.push_back(sighting_at(name, where));
        }
    }
    // Sorts the late additions in among the rest; at equal distance a monster or an artifact stays
    // ahead of them.
    sort_nearest_first(things);
    return things;
}

std::string place_of(const Sighting& sighting) {
    std::string place;
    // Adds one axis, with the sign choosing the word: right -3 and down 4 become "3 left, 4 down".
    // A zero axis adds nothing, so both at zero leave the text empty, which becomes "here".
    const auto add = [&place](std::int64_t cells, std::string_view forwards,
                              std::string_view backwards) {
        if (cells == 0) {
            return;
        }
        if (!place.empty()) {
            place += ", ";
        }
        place += std::to_string(cells < 0 ? -cells : cells);
        place += ' ';
        place += cells < 0 ? backwards : forwards;
    };
    add(sighting.right, RIGHT, LEFT);
    add(sighting.down, DOWN, UP);
    return place.empty() ? "here" : place;
}

std::string surroundings(const game::Game& game) {
    std::string text;
    const std::vector<std::string_view> open = open_directions(game);
    if (open.empty()) {
        text = "No way open.";
    } else {
        text = "Open: ";
        for (std::size_t i = 0; i < open.size(); ++i) {
            text += i == 0 ? "" : ", ";
            text += open[i];
        }
        text += '.';
    }
    const std::vector<Sighting> seen = sightings(game);
    if (seen.empty()) {
        return text + " Nothing in sight.";
    }
    text += " In sight: ";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Semicolons part the sightings because place_of() already uses a comma inside one.
        text += i == 0 ? "" : "; ";
        text += seen[i].what;
        text += ' ';
        text += place_of(seen[i]);
    }
    return text + '.';
}

std::string json_string(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and be
        // escaped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            constexpr std::string_view HEX = "0123456789abcdef";
            json += "\\u00";
            json += HEX[byte >> 4U];
            json += HEX[byte & 0xfU];
        } else {
            json += c;
        }
    }
    return json + '"';
}

std::string to_json(const session::Session& session, tui::Size screen) {
    const game::Game& game = session.game();
    const bool playing = session.playing();
    std::string json = R"({"playing":)";
    json += playing ? "true" : "false";
    json += R"(,"name":)" + json_string(game.player.name);
    json += R"(,"status":)" + json_lines(play_screen::status_text(game));

    json += R"(,"messages":{"count":)" + std::to_string(game.messages.size()) + R"(,"newest":[)";
    // Caps the messages written out, while the count above stays the full total.
    const std::size_t shown = std::min(game.messages.size(), play_screen::MESSAGES_SHOWN);
    for (std::size_t i = 0; i < shown; ++i) {
        json += i == 0 ? "" : ",";
        json += json_string(game.messages[i]);
    }
    json += "]}";

    json += R"(,"steps":)" + std::to_string(session.steps());
    json += R"(,"around":)" + json_string(surroundings(game));
    // An array in both phases: empty while playing, and afterwards the hint, joined on by a
    // newline, becomes its last element.
    json += R"(,"ending":)";
    // A player who cannot see the end screen hears how to leave it too: its hint, on its border.
    json += playing ? "[]"
                    : json_lines(end_screen::end_text(game, session.play_time()) + '\n' +
                                 std::string(end_screen::QUIT_HINT));

    const tui::Rect map = play_screen::map_view_area(screen.width, screen.height);
    json += R"(,"map":{"column":)" + std::to_string(map.x) + R"(,"row":)" + std::to_string(map.y) +
            R"(,"columns":)" + std::to_string(map.width) + R"(,"rows":)" +
            std::to_string(map.height) + "}";
    const position::Position& at = game.player.position;
    // The map's corner plus the player's position: a corner at column 2 and an x of 5 give column
    // 7.
    json += R"(,"player":{"column":)" + std::to_string(map.x + at.x) + R"(,"row":)" +
            std::to_string(map.y + at.y) + "}";
    return json + "}";
}

}  // namespace kelvorn::text_layer
