#!/usr/bin/env bash
# A terminal too small for the play screen shows the size notice; the game comes back as soon as
# the terminal is large enough.
source "$(dirname "$0")/lib.sh"

start 100 30
wait_for "Terminal needs to be at leas 120x43!"
screen | head -1 | grep -qF "╭Info" || fail "the notice box is not titled Info"
screen | grep -qF "Health:" && fail "the game is drawn behind the notice"

tm resize-window -x 130 -y 45
wait_for "Health: "
screen | grep -qF "Terminal needs" && fail "the notice stayed"

tm resize-window -x 120 -y 42
wait_for "Terminal needs to be at leas 120x43!"
tm resize-window -x 120 -y 43
wait_for "Level: 1 of 4"

quit_and_expect_clean_exit
echo "ok: size notice and back"
