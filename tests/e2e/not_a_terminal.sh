#!/usr/bin/env bash
# Standard input that is not a terminal: the game reports "Error: ..." after giving the screen
# back, and ends with status 1.
source "$(dirname "$0")/lib.sh"

start 130 45 "</dev/null 2>'$WORK/stderr'"
status=$(wait_for_exit)
[[ $status == 1 ]] || fail "exit status $status, want 1"
grep -qE '^Error: .+' "$WORK/stderr" || fail "no 'Error: ...' on stderr: $(cat "$WORK/stderr")"
expect_terminal_restored

# The report must land on the normal screen, not on the alternate one that vanishes.
# A server of its own (a killed one may still be going away), and no files of the first run.
tm kill-server
SOCKET="$SOCKET-again"
rm -f "$WORK"/status "$WORK"/stty.*
start 130 45 "</dev/null"
wait_for_exit >/dev/null
wait_for "Error: "
expect_terminal_restored
echo "ok: $(cat "$WORK/stderr")"
