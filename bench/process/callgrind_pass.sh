#!/usr/bin/env bash
# Instructions per idle pass of the real game, with callgrind: two idle runs of different
# lengths in tmux; the difference in instructions over the difference in passes (run_pass calls)
# is the cost of one pass, start-up and shut-down cancelled out. Before idling, `v` is pressed
# enough times to fill the message panel (the panel's text is a good part of a frame's cost).
#   callgrind_pass.sh path/to/kelvorn [short-seconds] [long-seconds] [v-presses]
set -euo pipefail
game=$(realpath "$1")
short=${2:-3}
long=${3:-13}
presses=${4:-25}
work=$(mktemp -d)
socket="kelvorn-callgrind-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

run() {
    local seconds=$1 out=$work/cg.$1
    tmux -L "$socket" -f /dev/null -u new-session -d -x 120 -y 43 \
        "valgrind --tool=callgrind --callgrind-out-file=$out '$game' 2>/dev/null; touch $out.done"
    until tmux -L "$socket" capture-pane -p | grep -q "Health:"; do sleep 0.2; done
    for ((i = 0; i < presses; i++)); do tmux -L "$socket" send-keys v; done
    sleep "$seconds"
    tmux -L "$socket" send-keys q
    until tmux -L "$socket" capture-pane -p | grep -q "Game ended"; do sleep 0.2; done
    tmux -L "$socket" send-keys q
    until [[ -f $out.done ]]; do sleep 0.2; done
    tmux -L "$socket" kill-server 2>/dev/null || true
    local total passes
    total=$(sed -n 's/^summary: //p' "$out")
    passes=$(callgrind_annotate --tree=calling --inclusive=yes "$out" 2>/dev/null |
        sed -n 's/.*> .*play_loop::run_pass.*(\([0-9]*\)x).*/\1/p' | head -1)
    echo "$total $passes"
}

read -r short_total short_passes < <(run "$short")
read -r long_total long_passes < <(run "$long")
echo "short run: $short_total instructions, $short_passes passes"
echo "long run:  $long_total instructions, $long_passes passes"
echo "per idle pass: $(((long_total - short_total) / (long_passes - short_passes))) instructions"
