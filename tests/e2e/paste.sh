#!/usr/bin/env bash
# Pasted text does nothing: the game switches bracketed paste on, so a pasted `q` (even `q q`, or
# an arrow's bytes) is one paste, not keys. A typed `q` still quits afterwards.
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

quit_and_expect_clean_exit
echo "ok: pasted text does nothing; typed keys still work"
