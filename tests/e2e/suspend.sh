#!/usr/bin/env bash
# Suspending the game from a job-control shell and bringing it back: SIGTSTP gives the terminal
# back and stops the game; `bg` cannot make it draw over the shell; `fg` takes the terminal again
# and repaints the whole screen, and keys work at once (no Enter needed). SIGSTOP, which the game
# cannot catch, is followed by the same repaint. After `q` `q` the terminal is as it was.
source "$(dirname "$0")/lib.sh"

# An interactive bash in the pane, with a prompt that is easy to find, that reports a job's stop
# as soon as it happens (set -b), not only before its next prompt.
start_shell() {
    echo "PS1='shell> '; HISTFILE=/dev/null; set -b" >"$WORK/bashrc"
    tm -u new-session -d -x 130 -y 45 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
        "bash --noprofile --rcfile '$WORK/bashrc' -i"
    wait_for "shell>"
}
type_line() { tm send-keys "$1" Enter; }
pane_state() { tm display -p '#{alternate_on} #{cursor_flag}'; }
pane_mode() { stty -a <"$(tm display -p '#{pane_tty}')"; }
process_state() { ps -o stat= -p "$1" | cut -c1; }

# The play screen in full, as only a whole repaint draws it after the screen was cleared.
expect_play_screen() {
    wait_for "Health: 30 of 30"
    for text in "Exp: 0" "Gold: 0" "Level: 1 of 4" " messages " "▒"; do
        wait_for "$text"
    done
    screen | grep -qF "Stopped" && fail "the shell's text is still on the game's screen"
    [[ $(pane_state) == "1 0" ]] || fail "playing again: alternate_on cursor_flag = '$(pane_state)'"
    pane_mode | grep -q -- "-icanon" || fail "raw mode is not back"
}

quit_and_check() {
    tm send-keys q  # no Enter: raw mode
    wait_for "You gained 0 experience."
    tm send-keys q
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null && sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && fail "the game did not end"
    type_line "echo status=\$?; stty -a > '$WORK/stty.after'"
    wait_for "status=0"
    until [[ -s $WORK/stty.after ]]; do sleep 0.05; done
    expect_terminal_restored
}

for stop in TSTP STOP; do
    SOCKET="kelvorn-e2e-$$-$stop"
    rm -f "$WORK"/stty.*
    start_shell
    type_line "stty -a > '$WORK/stty.before'; clear"
    type_line "'$KELVORN'"
    wait_for "Health: 30 of 30"
    pid=$(game_pid) || fail "no game process"
    kill -s "$stop" "$pid"
    wait_for "Stopped"
    [[ $(process_state "$pid") == T ]] || fail "SIG$stop: the game did not stop"
    if [[ $stop == TSTP ]]; then
        # Given back while stopped: the shell's own screen and cursor. (The line mode is the
        # shell's business once it prints its prompt; the unit tests pin the game's part.)
        [[ $(pane_state) == "0 1" ]] || fail "stopped: alternate_on cursor_flag = '$(pane_state)'"
        # In the background the game does not take the terminal: it stops itself again, which the
        # shell reports (a second stop) after anything the game could have written before it.
        type_line "bg"
        wait_for_count "Stopped" 2
        [[ $(process_state "$pid") == T ]] || fail "continued in the background, the game runs"
        screen | grep -qF "Health:" && fail "continued in the background, the game drew"
    fi
    type_line "fg"
    expect_play_screen
    quit_and_check
    tm kill-server
    echo "ok: SIG$stop, then fg: terminal taken again, repainted, keys work, given back at the end"
done
