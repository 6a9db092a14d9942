#!/usr/bin/env bash
# Plays the standalone program as a musician without a sound card would: through JACK's dummy
# backend (a server of this test's own, started and stopped here), on a virtual display. A
# probe plays noise into the program's JACK inputs and compares its outputs with it; a pad is
# pressed and held with the mouse. Checks: the output is the input while nothing plays, the
# pad lights, the output departs from the input while the pad is held, and it is the input
# again after the release.
#   played.sh PROGRAM PIXELS_PROGRAM PROBE_PROGRAM
set -u
app="$1" pixels="$2" probe="$3"
source "$(dirname "$0")/session.sh"

# A JACK server of this test's own, which no other client or server meets.
export JACK_DEFAULT_SERVER="quorvane-test-$$" JACK_NO_AUDIO_RESERVATION=1
jackd_pid="" probe_pid=""
# The server stops at once while its clients live, but waits long for one that died without
# closing (the program, killed): it stops first.
# Waits up to 10 s for a process to end; fails when it is still running.
wait_until_gone() {
    for _ in $(seq 1 40); do
        kill -0 "$1" 2> /dev/null || return 0
        sleep 0.25
    done
    return 1
}
stop_jackd() {
    [ -n "$jackd_pid" ] || return
    kill "$jackd_pid" 2> /dev/null
    wait_until_gone "$jackd_pid"
    kill -9 "$jackd_pid" 2> /dev/null
    wait "$jackd_pid" 2> /dev/null
    jackd_pid=""
}
cleanup() {
    exec 3>&-
    stop_jackd
    stop_standalone
    [ -n "$probe_pid" ] && kill "$probe_pid" 2> /dev/null
    rm -f /dev/shm/jack_sem.*_"$JACK_DEFAULT_SERVER"_* # left by the clients killed above
    end_session
}
trap cleanup EXIT
fail() {
    echo "$*"
    cat "$work/probe.out" 2> /dev/null
    for log in jackd standalone probe.err; do
        [ -s "$work/$log.log" ] && { echo "--- $log"; tail -n 20 "$work/$log.log"; }
    done
    exit 1
}

# Synchronous mode and a long client timeout: on a loaded machine a late cycle waits for the
# program instead of dropping it from the graph.
jackd --no-realtime --sync --timeout 5000 -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 20 > /dev/null 2>&1 || fail "the JACK server did not start"

# JUCE's standalone keeps its audio device in its settings file: JACK's "system" device,
# with the input not muted (muted is its default, against feedback through speakers).
cat > "$XDG_CONFIG_HOME/Quorvane.settings" << 'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
SETTINGS
start_standalone "$app" || fail "the standalone did not start"

mkfifo "$work/probe.in"
"$probe" Quorvane < "$work/probe.in" > "$work/probe.out" 2> "$work/probe.err.log" &
probe_pid=$!
exec 3> "$work/probe.in"
for _ in $(seq 1 160); do
    grep -q '^ready$' "$work/probe.out" && break
    kill -0 "$probe_pid" 2> /dev/null || fail "the probe could not reach the program's JACK ports"
    sleep 0.25
done
grep -q '^ready$' "$work/probe.out" || fail "the probe could not reach the program's JACK ports"
phase() { echo "$1" >&3; }

# The editor at its size for a fresh state: the design canvas scaled by 1237 / 1396. Pad 15
# (top right of the grid) is unlit; pad 0 (bottom left) is lit, being the selected gesture.
wait_for_editor 1237 670 || fail "the standalone does not show its editor"
at() { echo $(($1 + $2 * 1237 / 1396)); }
pad15="$(at "$editor_x" 415) $(at "$editor_y" 171) 92 92"
pad0="$(at "$editor_x" 37) $(at "$editor_y" 549) 92 92"
read -r unlit_before <<< "$(window_pixels $pad15 | awk '{ print $1 "," $2 "," $3 }')"
read -r lit_reference <<< "$(window_pixels $pad0 | awk '{ print $1 "," $2 "," $3 }')"
# Lit: far from how the pad looked unlit, and nearer to a lit pad than to that.
looks_lit() {
    awk -v now="$1" -v unlit="$unlit_before" -v lit="$lit_reference" 'BEGIN {
        split (now, n, ","); split (unlit, u, ","); split (lit, l, ",")
        for (c = 1; c <= 3; ++c) { fromUnlit += (n[c] - u[c]) ^ 2; fromLit += (n[c] - l[c]) ^ 2 }
        exit (fromUnlit > 900 && fromLit < fromUnlit) ? 0 : 1 }'
}
looks_lit "$unlit_before" && fail "pad 15 looks lit before it is pressed ($unlit_before, lit pad $lit_reference)"

sleep 1 # the graph settles after the probe's connections
phase idle
sleep 2

phase press # until the pad shows it took the press
xdotool mousemove --window "$window" $(at "$editor_x" 467) $(at "$editor_y" 223) mousedown 1
lit=""
for _ in $(seq 1 40); do
    read -r pressed <<< "$(window_pixels $pad15 | awk '{ print $1 "," $2 "," $3 }')"
    looks_lit "$pressed" && { lit=1; break; }
    sleep 0.25
done
phase held
sleep 2
phase released
xdotool mouseup 1
sleep 2
phase after
sleep 2
phase report
exec 3>&-
wait_until_gone "$probe_pid" && probe_pid=""

echo "pad 15 unlit $unlit_before, pressed $pressed; pad 0 lit $lit_reference (mean red,green,blue)"
failed=""
[ -n "$lit" ] || { echo "the pad did not light when pressed"; failed=1; }
# Each phase ran long enough to be heard (half a second at least, in 1024-frame cycles), the
# program passed the input through while nothing played and after the release (a stray cycle
# allowed), and changed it in most cycles while the pad was held.
awk '
    $1 == "idle" || $1 == "held" || $1 == "after" {
        seen[$1] = 1
        if ($3 < 24) { print "too little audio in phase " $1; bad = 1 }
        if ($7 < 0.05) { print "no input reached the program in phase " $1; bad = 1 }
        if ($1 == "held" && $5 < 0.5 * $3) { print "the output did not change while the pad was held"; bad = 1 }
        if ($1 != "held" && $5 > 0.1 * $3) { print "the output is not the input in phase " $1; bad = 1 }
    }
    END {
        if (! (seen["idle"] && seen["held"] && seen["after"])) { print "the probe did not report every phase"; bad = 1 }
        exit bad
    }' "$work/probe.out" || { echo "the gesture was not heard as it should be"; failed=1; }
[ -z "$failed" ] || fail "played, but not as it should be"
cat "$work/probe.out"
echo "played: the pad lit and the gesture was heard while it was held"
