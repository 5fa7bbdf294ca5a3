#!/usr/bin/env bash
# Keys backed up into about 4 kB, then a paste holding `q q`, written in one go: the game reads
# 4 kB at a time, so the read ends inside the paste's opening ESC[200~ for some of these lengths.
# The paste must stay a paste, ten games out of ten. The marker is a `v` typed after the paste:
# its version line shows only while the game still plays, and only after the paste was read, so a
# `q` taken from the paste would have ended the play before it. (Each filler key is a pass, so a
# monster may come and kill the player meanwhile: such a game shows nothing about the paste and is
# played again.)
source "$(dirname "$0")/lib.sh"

paste=(1b 5b 32 30 30 7e 71 71 1b 5b 32 30 31 7e)
servers=$SOCKET

# What the typed `v` led to: its version line (kept), the player's death (died: a monster was
# faster), or the end of play by a quit (quit: the paste gave keys).
outcome() {
    local shown
    for _ in $(seq 600); do
        shown=$(screen)
        if grep -qF "> You are playing version '" <<<"$shown"; then
            echo kept
            return
        elif grep -qF "you died" <<<"$shown"; then
            echo died
            return
        elif grep -qF "Quitting is for cowards" <<<"$shown" || [[ -f $WORK/status ]]; then
            echo quit
            return
        fi
        sleep 0.05
    done
    echo "not within 30 s"
}

games=0
for filler in 4090 4091 4092 4093 4094 4090 4091 4092 4093 4094; do
    result=died
    while [[ $result == died ]]; do
        games=$((games + 1))
        ((games <= 30)) || fail "the player died in too many games to show anything"
        # A server of its own for each game (a killed one may still be going away).
        tm kill-server >/dev/null 2>&1 || true
        SOCKET="$servers-$games"
        rm -f "$WORK"/status "$WORK"/stty.*
        start 130 45
        wait_for "Health: 30 of 30"
        mapfile -t keys < <(for _ in $(seq "$filler"); do echo 78; done)
        tm send-keys -H "${keys[@]}" "${paste[@]}"
        tm send-keys v
        result=$(outcome)
    done
    [[ $result == kept ]] || fail "game $games after $filler keys and a paste of 'qq': $result"
done
if ! screen | grep -qF "Game ended"; then
    tm send-keys q
    wait_for "Game ended"
fi
tm send-keys q
expect_clean_exit
echo "ok: ten pastes behind about 4 kB of keys stayed pastes ($games games played)"
