#!/usr/bin/env bash
# The colours are given back on the way out also where leaving the alternate screen does not bring
# the old ones back: with tmux's alternate-screen option off (GNU screen's default behaves the
# same), text written after the game has the terminal's default colours. Once after `q` `q`, and
# once after a kill right after the first frame, whose last cell is the green below the play screen.
source "$(dirname "$0")/lib.sh"

# Writes a line to the pane as a program run after the game would, and fails unless it shows in
# the default colours. (Captured alone, a line starts with its first cell's colours unless they
# are the default ones.)
expect_default_colours_after() {
    local way=$1 row line
    printf '\r\nwritten after the game\r\n' >"$(tm display -p '#{pane_tty}')"
    wait_for "written after the game"
    row=$(($(screen | grep -nF "written after the game" | cut -d: -f1) - 1))
    line=$(tm capture-pane -p -e -S "$row" -E "$row")
    [[ $line =~ ^($'\e'\[(0|39|49)?m)*written ]] ||
        fail "after $way the text has the colours '$(cat -v <<<"${line%%written*}")'"
}

start 130 45 "" set-option -g alternate-screen off
wait_for "Health: 30 of 30"
quit_and_expect_clean_exit
expect_default_colours_after "q q"
tm kill-server

SOCKET="$SOCKET-kill"
rm -f "$WORK"/stty.* "$WORK"/status
start 130 45 "" set-option -g alternate-screen off
wait_for "Health: 30 of 30"
kill -s TERM "$(game_pid)"
status=$(wait_for_exit)
[[ $status == 143 ]] || fail "SIGTERM: exit status $status, want 143"
expect_default_colours_after "SIGTERM"
echo "ok: default colours after the game, also where the alternate screen keeps none"
