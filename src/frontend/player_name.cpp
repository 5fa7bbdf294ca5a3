/*
 * Cleans text from outside one character at a time and picks a name to show. clean is the core: it
 * decodes, lets append_shown drop, replace or copy the character, and gives nothing for invalid
 * text or an empty result. choose tries the GECOS field first and then the login name, both
 * through clean, and ends at the fallback.
 */
#include "frontend/player_name.hpp"

#include "tui/unicode.hpp"

namespace kelvorn::player_name {

namespace {

// Appends one decoded character of outside text as the screen may show it.
void append_shown(std::string& out, const tui::DecodedCodePoint& decoded, std::string_view bytes) {
    // A terminal with an older table would give it another width than the panel counts.
    if (tui::unknown_to_older_tables(decoded.value)) {
        out.append(tui::REPLACEMENT_UTF8);
        return;
    }
    switch (tui::character_kind(decoded)) {
        case tui::CharacterKind::Invisible:
            return;
        case tui::CharacterKind::Unfit:
            out.append(tui::REPLACEMENT_UTF8);
            return;
        case tui::CharacterKind::Narrow:
        case tui::CharacterKind::Wide:
        case tui::CharacterKind::Mark:
            break;
    }
    out.append(bytes);
}

}  // namespace

std::optional<std::string> clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const tui::DecodedCodePoint decoded = tui::decode_utf8(text);
        if (!decoded.valid) {
            // One bad sequence anywhere rejects the whole text, not just that character.
            return std::nullopt;
        }
        append_shown(out, decoded, text.substr(0, decoded.length));
        text.remove_prefix(decoded.length);
    }
    // Reached for empty input and for text made only of dropped characters.
    if (out.empty()) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> full_name_from_gecos(std::string_view gecos) {
    // Without a comma find gives npos, and substr then takes the whole field.
    return clean(gecos.substr(0, gecos.find(',')));
}

std::string choose(std::optional<std::string_view> gecos, std::optional<std::string_view> login) {
    if (gecos) {
        if (auto name = full_name_from_gecos(*gecos)) {
            return *name;
        }
    }
    return login ? from_text(*login) : std::string(FALLBACK_NAME);
}

std::string from_text(std::string_view text) {
    return clean(text).value_or(std::string(FALLBACK_NAME));
}

}  // namespace kelvorn::player_name
