/*
 * Checks how player_name::choose picks the name to show from an account's GECOS text and login.
 * The GECOS text up to its first comma is tried first, then the login, then the fixed word
 * Unknown. A candidate is passed over when it is absent, empty, not valid UTF-8 or left with
 * nothing that shows. In an accepted one, invisible characters are dropped and controls or
 * unassigned characters become U+FFFD.
 */
#include "frontend/player_name.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvorn {
namespace {

TEST(PlayerName, FullNameThenLoginThenUnknown) {
    struct Case {
        const char* name;
        // Absent and empty are separate inputs with the same effect: both move on to the next
        // source.
        std::optional<std::string_view> gecos;
        std::optional<std::string_view> login;
        std::string expected;
    };
    using namespace std::string_view_literals;
    // One bad byte rejects the whole candidate, while an unwanted but valid character costs only
    // itself: the escape and the bell after Ada become one U+FFFD each, and the text between them
    // stays.
    const Case cases[] = {
        {"full name", "Ada Lovelace", "ada", "Ada Lovelace"},
        {"first GECOS field", "Ada Lovelace,Room 12,555-1234,,", "ada", "Ada Lovelace"},
        {"UTF-8 name", "J\u00f6rg \u00c5ngstr\u00f6m", "jorg", "J\u00f6rg \u00c5ngstr\u00f6m"},
        {"empty full name", "", "ada", "ada"},
        {"empty first field", ",Room 12,,", "ada", "ada"},
        {"no account entry", std::nullopt, std::nullopt, "Unknown"},
        {"no GECOS", std::nullopt, "ada", "ada"},
        {"invalid UTF-8 full name", "Ad\xff", "ada", "ada"},
        {"overlong encoding", "\xc0\xaf", "ada", "ada"},
        {"both unusable", "\xff", "", "Unknown"},
        {"invalid login", "", "a\xc3", "Unknown"},
        {"controls replaced", "Ada\x1b[31m\x07", "ada", "Ada\uFFFD[31m\uFFFD"},
        {"C1 control replaced", "Ada\u0085x", "ada", "Ada\uFFFDx"},
        {"tab replaced", "Ada\tL", "ada", "Ada\uFFFDL"},
        {"control in login", std::nullopt, "a\nb", "a\uFFFDb"},
        {"bidi isolates dropped", "\u2066Ada\u2069 L", "ada", "Ada L"},
        {"right-to-left override dropped", "Ada\u202Eecalevol", "ada", "Adaecalevol"},
        {"zero-width characters dropped", "A\u200Bd\uFEFFa\u061C", "ada", "Ada"},
        {"nothing that shows", "\u2066\u200B\u2069", "ada", "ada"},
        {"line separator replaced", "Ada\u2028L", "ada", "Ada\uFFFDL"},
        {"unassigned replaced", "Ada\u0378", "ada", "Ada\uFFFD"},
        {"emoji and marks kept", "Ada \U0001F970 e\u0301", "ada", "Ada \U0001F970 e\u0301"},
        {"emoji older tables lack replaced", "Ann \U0001FA77\U0001FA77 Bo", "ann",
         "Ann \uFFFD\uFFFD Bo"},
        {"emoji next to them kept", "\U0001FA74\U0001FA75\U0001FA78", "ann",
         "\U0001FA74\uFFFD\U0001FA78"},
        {"with a variation selector", "Ann \U0001FA77\uFE0F", "ann", "Ann \uFFFD"},
        {"other scripts Unicode 15 added", "Ka\U00011F04\u0CF3i", "ann", "Ka\uFFFD\uFFFDi"},
        {"new in a login", std::nullopt, "\U0001FAE8", "\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player_name::choose(c.gecos, c.login), c.expected);
    }
}

}  // namespace
}  // namespace kelvorn
