#!/usr/bin/env bash
# The editor tests' virtual display: one Xvfb for the whole CTest run.
#   virtual-display.sh start DIR        starts Xvfb on a free display, notes it in DIR
#   virtual-display.sh stop DIR         stops it
#   virtual-display.sh run DIR PROGRAM [ARGS...]
#                                       runs the program on the display noted in DIR; when
#                                       none is running (a test program started by hand), or
#                                       when QUORVANE_DISPLAY_OF_ITS_OWN is set (a test that
#                                       needs the keyboard focus, which the other programs'
#                                       windows would take), on a display of its own
#
# Xvfb runs no window manager, so the atoms that one would create do not exist; JUCE sets a
# window's WM_PROTOCOLS without checking for its atom and, outside a standalone program,
# leaves X errors to Xlib, which ends the program. The display gets these atoms when it
# starts, and -noreset keeps them when its last client disconnects.
set -u
command="$1"; dir="$2"; shift 2

window_manager_atoms="WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE
                      _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN"

create_atoms() {
    for atom in $window_manager_atoms; do
        xprop -display "$1" -root -f _QUORVANE_TEST_ATOM 32a -set _QUORVANE_TEST_ATOM "$atom" || return 1
    done
}

stop_display() {
    if [ -f "$dir/pid" ]; then
        kill "$(cat "$dir/pid")" 2>/dev/null
        rm -f "$dir/pid" "$dir/display"
    fi
}

case "$command" in
start)
    mkdir -p "$dir"
    stop_display
    # Not display :0: JUCE falls back to :0.0 when DISPLAY names no server, so the test
    # programs meant to run without a display (pointed at one that does not exist) would
    # connect to it, and lose their connection when it stops. Xvfb writes the number once
    # it accepts clients; it exits at once when the display is taken. On a machine whose every
    # core is busy it can take many seconds to start: it is waited for as long as it runs.
    for number in $(seq 100 199); do
        rm -f "$dir/display.new"
        Xvfb ":$number" -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3> "$dir/display.new" > /dev/null 2>&1 < /dev/null &
        echo $! > "$dir/pid"
        for _ in $(seq 1 1200); do
            if [ -s "$dir/display.new" ]; then
                mv "$dir/display.new" "$dir/display"
                create_atoms ":$(cat "$dir/display")" || { echo "cannot prepare the display"; stop_display; exit 1; }
                echo "virtual display :$(cat "$dir/display")"
                exit 0
            fi
            kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
            sleep 0.1
        done
        stop_display
    done
    echo "Xvfb did not start"; exit 1
    ;;
stop)
    stop_display
    ;;
run)
    case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac # listing needs no display
    if [ -z "${QUORVANE_DISPLAY_OF_ITS_OWN:-}" ] && [ -s "$dir/display" ] \
        && kill -0 "$(cat "$dir/pid" 2>/dev/null)" 2>/dev/null; then
        DISPLAY=":$(cat "$dir/display")" exec "$@"
    fi
    # Started as the shared one is (several at once find free displays without a race), and
    # stopped when the program ends.
    own="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-display.XXXXXX")" || exit 1
    trap '"$0" stop "$own"; rm -rf "$own"' EXIT
    trap 'exit 143' TERM INT
    "$0" start "$own" > /dev/null || { echo "Xvfb did not start"; exit 1; }
    DISPLAY=":$(cat "$own/display")" "$@"
    ;;
*)
    echo "usage: $0 start|stop|run DIR [PROGRAM ARGS...]"; exit 2
    ;;
esac
