# Shared helpers for the end-to-end tests: the real game in a tmux pane of its own server.
# Source it with the game binary as $1. Every test gets a private tmux socket that the EXIT trap
# always kills, a scratch folder, and a pane whose wrapper records `stty -a` before and after the
# game and the game's exit status.

set -euo pipefail

KELVORN=${1:?usage: $0 path/to/kelvorn}
[[ -x $KELVORN ]] || { echo "not an executable: $KELVORN" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed for the end-to-end tests" >&2; exit 1; }

export LANG=C.UTF-8 LC_ALL=C.UTF-8
SOCKET="kelvorn-e2e-$$"
WORK=$(mktemp -d)
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
    tm kill-server >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- pane ---" >&2
    tm capture-pane -p >&2 2>/dev/null || true
    exit 1
}

# start WIDTH HEIGHT [REDIRECTIONS [TMUX COMMAND...]]: runs the game in a fresh detached session
# of that size. The pane stays open after the game so the terminal's state can be read. A tmux
# command given after the redirections runs together with the session's creation, before tmux reads
# anything the game writes (setting an option, say). RUN_WITH, when set, is a command that runs the
# game (`env -u TERM`, say).
start() {
    local width=$1 height=$2 redirections=${3:-} then=()
    (($# > 3)) && then=(";" "${@:4}")
    tm -u new-session -d -x "$width" -y "$height" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
        "stty -a > '$WORK/stty.before'; ${RUN_WITH:-} '$KELVORN' $redirections;
         echo \$? > '$WORK/status.tmp';
         mv '$WORK/status.tmp' '$WORK/status'; stty -a > '$WORK/stty.after'; exec sleep 600" \
        ${then[@]+"${then[@]}"}
}

screen() { tm capture-pane -p; }
screen_with_colours() { tm capture-pane -p -e; }

# wait_for TEXT [SECONDS]: polls the pane until TEXT shows.
wait_for() {
    local text=$1 limit=${2:-10} waited=0
    until screen | grep -qF -- "$text"; do
        sleep 0.05
        waited=$((waited + 1))
        ((waited < limit * 20)) || fail "'$text' did not show within ${limit}s"
    done
}

# wait_for_count TEXT COUNT [SECONDS]: polls until TEXT shows on at least COUNT lines.
wait_for_count() {
    local text=$1 count=$2 limit=${3:-10} waited=0
    until (($(screen | grep -cF -- "$text" || true) >= count)); do
        sleep 0.05
        waited=$((waited + 1))
        ((waited < limit * 20)) || fail "'$text' did not show $count times"
    done
}

# wait_for_exit: waits for the game to end and prints its exit status.
wait_for_exit() {
    local waited=0
    until [[ -f $WORK/stty.after ]]; do
        sleep 0.05
        waited=$((waited + 1))
        ((waited < 200)) || fail "the game did not end"
    done
    cat "$WORK/status"
}

# The terminal is as it was: normal screen, cursor visible, the same line settings.
expect_terminal_restored() {
    local state
    state=$(tm display -p '#{alternate_on} #{cursor_flag}')
    [[ $state == "0 1" ]] || fail "alternate screen / cursor after the game: '$state', want '0 1'"
    # (the size may differ when a test resized the window)
    diff <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/stty.before") \
        <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/stty.after") >&2 ||
        fail "stty -a differs after the game"
}

# The game ended with status 0 and gave the terminal back.
expect_clean_exit() {
    local status
    status=$(wait_for_exit)
    [[ $status == 0 ]] || fail "exit status $status, want 0"
    expect_terminal_restored
}

# q on the play screen, q on the end screen, then expect_clean_exit.
quit_and_expect_clean_exit() {
    tm send-keys q
    wait_for "Game ended"
    tm send-keys q
    expect_clean_exit
}

# The pid of the game running in the pane.
game_pid() {
    local shell_pid
    shell_pid=$(tm display -p '#{pane_pid}')
    pgrep -P "$shell_pid" -x "$(basename "$KELVORN")"
}

# The name the game should show: the account's full name, else the login name.
expected_name() {
    local gecos
    gecos=$(getent passwd "$(id -u)" | cut -d: -f5 | cut -d, -f1)
    if [[ -n $gecos ]]; then echo "$gecos"; else id -un; fi
}

# as_account FULL_NAME: the games started after this run under an account entry of their own (the
# real user and group ids, FULL_NAME as the GECOS full name), through nss_wrapper (Debian:
# libnss-wrapper). It sets RUN_WITH.
as_account() {
    local library
    library=$(pkg-config --libs nss_wrapper 2>/dev/null) || library=""
    library=${library%% *}
    [[ -f $library ]] ||
        fail "nss_wrapper is needed to choose the account's name (scripts/install-test-deps)"
    printf 'player:x:%s:%s:%s,,,:%s:/bin/sh\n' "$(id -u)" "$(id -g)" "$1" "$WORK" >"$WORK/passwd"
    printf 'player:x:%s:\n' "$(id -g)" >"$WORK/group"
    RUN_WITH="env LD_PRELOAD='$library' NSS_WRAPPER_PASSWD='$WORK/passwd'"
    RUN_WITH+=" NSS_WRAPPER_GROUP='$WORK/group'"
    # (AddressSanitizer would refuse a library loaded before its own)
    RUN_WITH+=" ASAN_OPTIONS='${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0'"
}
