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
resize 2100 1100
wait_for "Health: 30 of 30"
row=$(screen | grep -nF "Health: 30 of 30" | cut -d: -f1)
[[ $row == 492 ]] || fail "the status panel's first line is on line $row of the pane, want 492"
screen | sed -n 492p | grep -qP '^.{1037}Health: 30 of 30' ||
    fail "the status text does not start in column 1037"
# Row 0 is green up to column 2047 and never drawn after it (-N keeps the drawn trailing blanks);
# the rows from 1024 on are never drawn.
row0=$(tm capture-pane -p -e -N | head -1)
[[ $row0 == $'\e[42m'* ]] || fail "row 0 is not green"
row0=$(sed 's/\x1b\[[0-9;]*m//g' <<<"$row0")
((${#row0} == 2048)) || fail "row 0 has ${#row0} drawn cells, want 2048"
screen_with_colours | sed -n '1025,$p' | grep -qF $'\e[42m' && fail "green below row 1023"

resize 130 45
wait_for "Health: 30 of 30"
quit_and_expect_clean_exit
echo "ok: tiny and huge sizes while playing; notice, clipping and the game back"
