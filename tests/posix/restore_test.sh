#!/usr/bin/env bash
# Takes the terminal over inside a fresh tmux server with the restore probe, leaves it in one way
# (exit, error, term or segv), and checks that the terminal came back: the same `stty -a` as
# before, the alternate screen off and the cursor visible.
#   usage: restore_test.sh <path to kelvorn_restore_probe> <way>
set -euo pipefail

probe=$1
way=$2
command -v tmux >/dev/null || { echo "FAIL: tmux is needed (scripts/install-test-deps)"; exit 1; }
[ -x "$probe" ] || { echo "FAIL: no probe at $probe"; exit 1; }

work=$(mktemp -d)
socket="kelvorn-restore-$$-$way"
session=probe
tmx() { tmux -L "$socket" "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($way): $*"
    echo "--- pane:"
    tmx capture-pane -p -t "$session" 2>/dev/null || true
    echo "--- probe stderr:"
    cat "$work/stderr" 2>/dev/null || true
    exit 1
}

# Polls (up to 15 s) until the command succeeds; gives up at once if the probe ended early.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 300); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        if [ -e "$work/done" ] && [ "$what" != "the probe to end" ]; then
            fail "the probe ended (status $(cat "$work/status")) before $what"
        fi
        sleep 0.05
    done
    fail "timed out waiting for $what"
}

pane_shows() { tmx capture-pane -p -t "$session" | grep -q -- "$1"; }
pane_state() { tmx display -p -t "$session" '#{alternate_on} #{cursor_flag}'; }

# The pane's shell records the mode, runs the probe, records the mode again, then stays open so
# the terminal's state can be read afterwards.
cat >"$work/inner.sh" <<EOF
ulimit -c 0
stty -a >"$work/before"
"$probe" "$way" 2>"$work/stderr"
echo \$? >"$work/status"
stty -a >"$work/after"
touch "$work/done"
exec sleep 600
EOF

tmx -f /dev/null new-session -d -s "$session" -x 100 -y 30 "sh '$work/inner.sh'"
wait_for "the probe's first frame" pane_shows "probe ready"

# Taken over: alternate screen on, cursor hidden, raw mode on.
[ "$(pane_state)" = "1 0" ] || fail "while running: alternate_on cursor_flag = '$(pane_state)', expected '1 0'"
tty=$(tmx display -p -t "$session" '#{pane_tty}')
stty -a <"$tty" | grep -q -- "-icanon" || fail "raw mode is not on while the probe runs"
pid=$(tmx capture-pane -p -t "$session" | grep -o 'pid=[0-9]*' | head -n1 | cut -d= -f2)
[ -n "$pid" ] || fail "no pid on the probe's frame"

case $way in
exit)
    # Ctrl+C is a key in raw mode: the probe shows it and lives on.
    tmx send-keys -t "$session" C-c
    wait_for "Ctrl+C to arrive as a key" pane_shows "last=c+ctrl"
    tmx send-keys -t "$session" q
    expected_status=0
    ;;
error)
    tmx send-keys -t "$session" q
    expected_status=1
    ;;
term)
    kill -TERM "$pid"
    expected_status=143
    ;;
segv)
    tmx send-keys -t "$session" q
    expected_status=139
    ;;
*)
    fail "unknown way '$way'"
    ;;
esac

wait_for "the probe to end" test -e "$work/done"

status=$(cat "$work/status")
[ "$status" = "$expected_status" ] || fail "exit status $status, expected $expected_status"
if [ "$way" = error ]; then
    grep -q "^Error: the probe's terminal failed" "$work/stderr" || fail "no error report"
fi
diff -u "$work/before" "$work/after" || fail "stty -a differs after the probe"
[ "$(pane_state)" = "0 1" ] || fail "afterwards: alternate_on cursor_flag = '$(pane_state)', expected '0 1'"
echo "ok ($way): status $status, terminal mode, alternate screen and cursor restored"
