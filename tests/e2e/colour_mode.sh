#!/usr/bin/env bash
# How colours reach the terminal: 24-bit by default, so the walls are exactly RGB 140,34,0; the
# nearest xterm 256-colour index (88) where the environment names a terminal without direct colour
# (the macOS terminal, GNU screen whatever TERM says), and no 24-bit colour at all; 24-bit again
# when COLORTERM says so. The player walks about until a wall is in sight.
source "$(dirname "$0")/lib.sh"

# start_with SETTING...: the game in a fresh session with exactly these colour settings (every
# other one of TERM_PROGRAM, STY and COLORTERM unset; TERM is tmux's own unless set here).
# The session before is closed once the new one runs, so the server stays up between the two.
SESSIONS=0
start_with() {
    local settings="$*"
    SESSIONS=$((SESSIONS + 1))
    tm -u new-session -d -s "game$SESSIONS" -x 120 -y 43 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
        "env -u TERM_PROGRAM -u STY -u COLORTERM $settings '$KELVORN'; exec sleep 600"
    if ((SESSIONS > 1)); then
        tm kill-session -t "game$((SESSIONS - 1))"
    fi
    wait_for "Health: "
}

# walk_until PATTERN: walks right, down, left and up a few cells at a time until the pane's
# colours hold PATTERN (a wall in sight); fails if none shows.
walk_until() {
    local pattern=$1 key round
    for round in 1 2 3 4 5 6; do
        for key in Right Down Left Up; do
            screen_with_colours | grep -qE -- "$pattern" && return 0
            for _ in 1 2 3 4 5 6 7 8; do tm send-keys "$key"; done
            sleep 0.2
        done
    done
    screen_with_colours | grep -qE -- "$pattern" || fail "no wall came into sight ($pattern)"
}

quit() {
    tm send-keys q
    wait_for "Game ended"
    tm send-keys q
}

DIRECT_WALL='8;2;140;34;0m'
INDEXED_WALL='8;5;88m'
DIRECT_ANY='[34]8;2;'

for settings in "" "TERM=xterm-256color" "TERM_PROGRAM=Apple_Terminal COLORTERM=truecolor" \
    "STY=1.pts-0.host TERM=screen COLORTERM=24bit" \
    "STY=1.pts-0.host TERM=xterm-256color COLORTERM=truecolor"; do
    start_with "$settings"
    walk_until "$DIRECT_WALL"
    screen_with_colours | grep -qF -- "$INDEXED_WALL" && fail "256 colours with '$settings'"
    quit
done

for settings in "TERM_PROGRAM=Apple_Terminal" "STY=1.pts-0.host TERM=screen" \
    "STY=1.pts-0.host TERM=screen.xterm-256color" "STY=1.pts-0.host TERM=xterm-256color"; do
    start_with "$settings"
    walk_until "$INDEXED_WALL"
    screen_with_colours | grep -qE -- "$DIRECT_ANY" && fail "24-bit colour with '$settings'"
    quit
done
echo "ok: walls in 24-bit colour, or as index 88 where the terminal does not understand it"
