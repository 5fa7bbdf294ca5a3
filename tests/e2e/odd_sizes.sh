#!/usr/bin/env bash
# Odd terminal sizes while playing: far too small (down to one cell) and back, and larger than the
# largest frame. The game never ends on its own; it shows the size notice while the terminal is too
# small and the play screen again once it is large enough. On a terminal larger than 2048 x 1024
# only the top left 2048 x 1024 cells are drawn, with the play screen in their middle.
source "$(dirname "$0")/lib.sh"

# resize WIDTH HEIGHT: resizes the pane and gives the game time to draw; it must still run.
resize() {
    tm resize-window -x "$1" -y "$2"
    sleep 0.2
    kill -0 "$pid" 2>/dev/null || fail "the game ended at $1 x $2"
}

# wait_for_line LINE PATTERN: polls until line LINE of the pane matches the Perl PATTERN.
wait_for_line() {
    local waited=0
    until screen | sed -n "$1p" | grep -qP -- "$2"; do
        sleep 0.05
        waited=$((waited + 1))
        ((waited < 200)) || fail "line $1 of the pane never matched '$2'"
    done
}

start 130 45
wait_for "Health: 30 of 30"
pid=$(game_pid) || fail "no game process"

resize 10 5
wait_for "╭Info────╮"
for size in 1x1 2x2 5x1 1x5 40x3 119x43; do
    resize "${size%x*}" "${size#*x}"
done
resize 120 42
wait_for "Terminal needs to be at leas 120x43!"
resize 130 45
wait_for "Health: 30 of 30"
screen | grep -qF "Terminal needs" && fail "the notice stayed"

# 2100 x 1100: the frame is 2048 x 1024, so the play screen's top row is (1024 - 43) / 2 = 490 and
# its left column (2048 - 120) / 2 = 964; the status text starts 73 columns further right.
# (The frame is large: the pane shows it some time after the resize.)
resize 2100 1100
wait_for_line 492 '^.{1037}Health: 30 of 30'
[[ $(screen | grep -cF "Health: ") == 1 ]] || fail "the status text is not on line 492 alone"
# Row 0 is green up to column 2047 and never drawn after it (-N keeps the drawn trailing blanks);
# the rows from 1024 on are never drawn.
row0=$(tm capture-pane -p -e -N -S 0 -E 0)
[[ $row0 == $'\e[42m'* ]] || fail "row 0 is not green"
row0=$(sed 's/\x1b\[[0-9;]*m//g' <<<"$row0")
((${#row0} == 2048)) || fail "row 0 has ${#row0} drawn cells, want 2048"
tm capture-pane -p -N -S 1024 -E 1099 | grep -q . && fail "rows below row 1023 were drawn"

resize 130 45
wait_for "Health: 30 of 30"
quit_and_expect_clean_exit
echo "ok: tiny and huge sizes while playing; notice, clipping and the game back"
