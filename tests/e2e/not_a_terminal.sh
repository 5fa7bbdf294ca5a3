#!/usr/bin/env bash
# Standard input or output that is not a terminal: the game reports "Error: ..." after giving the
# screen back (or before ever taking it), and ends with status 1.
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

# Nothing is written before both streams are known to be a terminal: output sent to a file gets
# no escape sequence, only the error on stderr.
for redirection in ">'$WORK/out'" "</dev/null >'$WORK/out'"; do
    tm kill-server
    SOCKET="$SOCKET-x"
    rm -f "$WORK"/status "$WORK"/stty.* "$WORK/out"
    start 130 45 "$redirection 2>'$WORK/stderr'"
    status=$(wait_for_exit)
    [[ $status == 1 ]] || fail "$redirection: exit status $status, want 1"
    [[ -f $WORK/out && ! -s $WORK/out ]] || fail "$redirection: the file holds $(wc -c <"$WORK/out") bytes"
    grep -qE '^Error: standard (input|output) is not a terminal' "$WORK/stderr" ||
        fail "$redirection: stderr: $(cat "$WORK/stderr")"
    expect_terminal_restored
done
echo "ok: $(cat "$WORK/stderr")"
