#!/usr/bin/env bash
# Keys backed up into about 4 kB, then a paste holding `q q`, written in one go: the game reads
# 4 kB at a time, so the read ends inside the paste's opening ESC[200~ for some of these lengths.
# The paste must stay a paste: the game never quits by itself, ten games out of ten. (Each filler
# key is a pass, so monsters may come and fight meanwhile: the game may show its end screen, but
# only a pressed `q` leaves it.)
source "$(dirname "$0")/lib.sh"

paste=(1b 5b 32 30 30 7e 71 71 1b 5b 32 30 31 7e)
games=0
for filler in 4090 4091 4092 4093 4094 4090 4091 4092 4093 4094; do
    games=$((games + 1))
    # A server of its own for each game (a killed one may still be going away).
    tm kill-server >/dev/null 2>&1 || true
    SOCKET="$SOCKET-$games"
    rm -f "$WORK"/status "$WORK"/stty.*
    start 130 45
    wait_for "Health: 30 of 30"
    mapfile -t keys < <(for _ in $(seq "$filler"); do echo 78; done)
    tm send-keys -H "${keys[@]}" "${paste[@]}"
    tm send-keys v  # logged once every key before it has had its pass
    waited=0
    until screen | grep -qF -e "> You are playing version '" -e "Game ended" || [[ -f $WORK/status ]]; do
        sleep 0.05
        waited=$((waited + 1))
        ((waited < 600)) || fail "the game did not take $filler keys within 30 s"
    done
    sleep 0.2  # a quit would follow the paste at once
    [[ ! -f $WORK/status ]] || fail "game $games quit by itself after $filler keys and a paste of 'qq'"
done
if ! screen | grep -qF "Game ended"; then
    tm send-keys q
    wait_for "Game ended"
fi
tm send-keys q
expect_clean_exit
echo "ok: $games pastes behind about 4 kB of keys stayed pastes"
