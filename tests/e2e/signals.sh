#!/usr/bin/env bash
# Every signal that ends the game gives the terminal back first, and the game then ends by that
# very signal (the exit status names it).
source "$(dirname "$0")/lib.sh"

for signal in TERM HUP INT PIPE USR1 USR2 ALRM VTALRM PROF XCPU; do
    SOCKET="kelvorn-e2e-$$-$signal"  # a server of its own: a killed one may still be going away
    start 130 45
    wait_for "Health: "
    pid=$(game_pid) || fail "no game process"
    kill -s "$signal" "$pid"
    status=$(wait_for_exit)
    want=$((128 + $(kill -l "$signal")))
    [[ $status == "$want" ]] || fail "SIG$signal: exit status $status, want $want"
    expect_terminal_restored
    tm kill-server
    rm -f "$WORK"/stty.* "$WORK"/status
    echo "ok: SIG$signal restores the terminal"
done
