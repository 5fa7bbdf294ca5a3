#!/usr/bin/env bash
# An account name with characters older terminals' width tables do not know (emoji of Unicode 15,
# which Debian 12's glibc and so its tmux give no width) cannot shift the status panel: they show
# as U+FFFD, and the panel's top border still ends at the play screen's last column. Emoji that
# such a terminal knows are kept.
source "$(dirname "$0")/lib.sh"

# At 130 columns the play screen's 120 start at column 5: row 1, the map's top row and the status
# panel's top border with the name as its title, is 125 columns wide.
expect_name_shown() {
    local name=$1 shown=$2 row width
    as_account "$name"
    start 130 45
    wait_for "Health: 30 of 30"
    row=$(screen | sed -n 2p)
    width=$(wc -L <<<"$row")
    ((width == 125)) || fail "with the name '$name' the panel's top border is $width columns wide"
    [[ $row == *"─ $shown ─"* ]] || fail "the panel is not titled ' $shown ': '$row'"
    quit_and_expect_clean_exit
    tm kill-server
    SOCKET="$SOCKET-again"
    rm -f "$WORK"/status "$WORK"/stty.*
}

expect_name_shown "Ann 🩷🩷 Bo" "Ann �� Bo"
expect_name_shown "Ann 🥰🩷 Bo" "Ann 🥰� Bo"
expect_name_shown "Kaktovik 𝋀𝋁 and 🫨" "Kaktovik �� and �"
echo "ok: the panel's border keeps its column with names older terminals cannot measure"
