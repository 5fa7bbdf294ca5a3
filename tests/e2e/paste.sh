#!/usr/bin/env bash
# Pasted text does nothing: the game switches bracketed paste on, so a pasted `q` (even `q q`, or
# an arrow's bytes) is one paste, not keys, however long it is and however it is split in time. A
# typed `q` still quits afterwards.
source "$(dirname "$0")/lib.sh"

start 130 45
wait_for "Health: 30 of 30"
for text in "q" "qq" "vq"; do
    tm set-buffer -- "$text"
    tm paste-buffer -p  # -p: with the bracketed-paste markers, as the game asked for them
done
tm send-keys v  # a key after the pastes: the game is still playing and reads it
wait_for "> You are playing version '"
[[ $(screen | grep -cF "> You are playing version '") == 1 ]] || fail "a pasted 'v' was taken as a key"
screen | grep -qF "Health: 30 of 30" || fail "a pasted 'q' ended the play"

# A long paste (100 kB of `q`, `v` and arrows' bytes, in many lines) is one paste too, and the game
# still answers the next typed key at once.
for _ in $(seq 7700); do printf 'qv\e[Aq\e[Bqvq\n'; done >"$WORK/long-paste"
tm load-buffer "$WORK/long-paste"
tm paste-buffer -p
tm send-keys v
wait_for_count "> You are playing version '" 2 # a second line: the typed `v`, not a pasted one
[[ $(screen | grep -cF "> You are playing version '") == 2 ]] || fail "the long paste gave keys"
screen | grep -qF "Health: 30 of 30" || fail "the long paste ended the play"

# A paste that arrives in two parts with a pause between them (longer than a lone Esc's grace)
# is still one paste: the `q`s after the pause are not keys.
tm send-keys -l $'\e[200~q'
sleep 0.3
tm send-keys -l $'qq\e[201~'
tm send-keys v
wait_for_count "> You are playing version '" 3
[[ $(screen | grep -cF "> You are playing version '") == 3 ]] || fail "the split paste gave keys"
screen | grep -qF "Health: 30 of 30" || fail "a paste cut by a pause ended the play"

quit_and_expect_clean_exit
echo "ok: pasted text does nothing, however long or split by a pause; typed keys still work"
