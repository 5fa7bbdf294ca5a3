#!/usr/bin/env bash
# TERM=dumb names a terminal that cannot show the game: the game says so on stderr and ends with
# status 1 before it writes anything to the screen, not even the switch to the alternate screen.
# Without TERM at all the game plays as usual.
source "$(dirname "$0")/lib.sh"

# Everything the pane receives is recorded from the start; a line written to the pane's terminal
# after the game marks the end of what the game wrote.
RUN_WITH="env TERM=dumb"
start 130 45 "2>'$WORK/stderr'" pipe-pane -o "cat > '$WORK/output'"
status=$(wait_for_exit)
[[ $status == 1 ]] || fail "exit status $status, want 1"
grep -qxE 'Error: .*TERM=dumb.* cannot show the game.*' "$WORK/stderr" ||
    fail "no 'Error: ... cannot show the game' on stderr: $(cat "$WORK/stderr")"
printf 'after the game\n' >"$(tm display -p '#{pane_tty}')"
wait_for "after the game"
for _ in $(seq 100); do
    grep -qF "after the game" "$WORK/output" 2>/dev/null && break
    sleep 0.05
done
[[ $(cat "$WORK/output") == $'after the game\r' ]] ||
    fail "the game wrote to the screen: $(cat -v "$WORK/output")"
expect_terminal_restored
tm kill-server

SOCKET="$SOCKET-unset"
rm -f "$WORK"/status "$WORK"/stty.*
RUN_WITH="env -u TERM"
start 130 45
wait_for "Health: 30 of 30"
quit_and_expect_clean_exit
echo "ok: $(cat "$WORK/stderr"); without TERM the game plays"
