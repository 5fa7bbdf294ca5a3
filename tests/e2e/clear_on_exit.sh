#!/usr/bin/env bash
# The game clears the screen just before it leaves the alternate screen. Where the terminal keeps
# an alternate screen, the shell's text comes back as it was; where it ignores it (tmux's
# alternate-screen option off, like GNU screen's default `altscreen off`), the window is left clear
# instead of showing the last frame. Both after `q` `q` and after a SIGTERM while playing.
source "$(dirname "$0")/lib.sh"

SHELL_TEXT="shell text before the game"

# run_game [TMUX COMMAND...]: the game after a line of the shell's, in a fresh server.
RUNS=0
run_game() {
    RUNS=$((RUNS + 1))
    SOCKET="kelvorn-e2e-$$-$RUNS"
    rm -f "$WORK/status"
    local then=()
    (($# > 0)) && then=(";" "$@")
    tm -u new-session -d -x 130 -y 45 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
        "echo '$SHELL_TEXT'; '$KELVORN'; echo \$? > '$WORK/status.tmp';
         mv '$WORK/status.tmp' '$WORK/status'; exec sleep 600" ${then[@]+"${then[@]}"}
    wait_for "Health: 30 of 30"
}

# leave WAY: q q, or a SIGTERM; waits for the exit status the way gives.
leave() {
    local want=0 waited=0
    if [[ $1 == "q q" ]]; then
        tm send-keys q
        wait_for "Game ended"
        tm send-keys q
    else
        kill -s TERM "$(game_pid)"
        want=143
    fi
    until [[ -f $WORK/status ]]; do
        sleep 0.05
        waited=$((waited + 1))
        ((waited < 200)) || fail "the game did not end"
    done
    [[ $(cat "$WORK/status") == "$want" ]] || fail "$1: exit status $(cat "$WORK/status")"
}

for way in "q q" "SIGTERM"; do
    run_game
    leave "$way"
    wait_for "$SHELL_TEXT"
    screen | grep -qE "Game ended|Health:" && fail "$way: the game's screen is still there"
    tm kill-server

    run_game set-option -g alternate-screen off
    leave "$way"
    # (bash reports the signal on the clear window)
    screen | grep -qvxE '(Terminated)? *' &&
        fail "$way without an alternate screen: the window is not clear"
    tm kill-server
done
echo "ok: the shell's screen comes back, or a clear window where there is no alternate screen"
