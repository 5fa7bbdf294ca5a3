// The player's name from outside text: the full name from an account's GECOS field, else the
// login name, else "Unknown", cleaned for the screen. Asking the system for the account belongs
// to the driver; what the game does with the name to the rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvorn::player_name {

inline constexpr std::string_view FALLBACK_NAME = "Unknown";

// Outside text made fit for the screen: nullopt when it is not valid UTF-8 or nothing of it
// shows. Invisible characters (bidirectional controls and isolates, zero-width spaces) are
// dropped and unfit ones (controls, separators, unassigned) become U+FFFD, as unicode.hpp's
// character table says, so they never reach the terminal. So do the characters older terminals'
// tables do not know (unicode.hpp's UNKNOWN_TO_OLDER_TABLES, emoji of Unicode 15 among them):
// there they could take another number of columns than the screen counts.
std::optional<std::string> clean(std::string_view text);

// The full name held in a GECOS field: its first comma-separated field, cleaned.
std::optional<std::string> full_name_from_gecos(std::string_view gecos);

// A name given as plain text (a login name, a web page's `?name=`), cleaned; "Unknown" when
// nothing of it is usable.
std::string from_text(std::string_view text);

// The first of the full name and the login name that is usable, else "Unknown".
std::string choose(std::optional<std::string_view> gecos, std::optional<std::string_view> login);

}  // namespace kelvorn::player_name
