#!/usr/bin/env bash
# A whole short game at 130 x 45: the first screen, `v`, Ctrl+C ignored, `q` to the end screen,
# `q` again to leave with status 0 and the terminal as it was.
source "$(dirname "$0")/lib.sh"

start 130 45
wait_for "Health: 30 of 30"
# Left = 5, top = 1: the status panel's title is the player's name on row 1.
name=$(expected_name)
screen | sed -n 2p | grep -qF -- " $name " || fail "the status panel is not titled ' $name '"
for text in "Exp: 0" "Gold: 0" "Level: 1 of 4" "Inventory used: 0 of 2" " messages " "▒"; do
    screen | grep -qF -- "$text" || fail "'$text' missing on the first screen"
done
# The map is 73 columns from column 5; the player's "8" is in it, light red.
screen | grep -qP '^.{5,77}8' || fail "no player on the map"
screen_with_colours | grep -qP '\e\[91m(\e\[[0-9;]*m)*8' || fail "the player is not light red"
# Green outside the play screen: row 0 lies above it.
screen_with_colours | head -1 | grep -qF $'\e[42m' || fail "no green above the play screen"

tm send-keys v
wait_for "> You are playing version '"
screen | grep -F "> You are playing version" | head -1 | grep -qP "version '[A-Za-z0-9._+-]+'\." ||
    fail "malformed version line"

# Ctrl+C is a key like any other: the game goes on and takes the next key.
tm send-keys C-c
tm send-keys v
wait_for_count "> You are playing version '" 2

tm send-keys q
wait_for "Quitting is for cowards! You'll better"
wait_for "You gained 0 experience."
wait_for "You collected 0 gold."
screen | grep -qP "You played [0-9]+ seconds\." || fail "no seconds on the end screen"
screen | grep -qF "Press \`q\` to quit!" || fail "no quit hint"
screen | grep -qF "Health:" && fail "the play screen is still visible"

tm send-keys q
expect_clean_exit
echo "ok: played, quit with status 0, terminal restored"
