#!/usr/bin/env bash
# Runs a Windows program of ours under Wine, on a virtual X display of its own, with a time
# limit, and leaves no Wine process or display behind.
#
#   wine-run.sh --prepare SECONDS
#       Creates the Wine prefix when it does not exist yet (Wine's first start is slow).
#   wine-run.sh SECONDS PROGRAM [ARGUMENTS...]
#       Runs PROGRAM to its end and exits with its exit code (124 when out of time).
#   wine-run.sh --expect-window TITLE [--min-size WIDTHxHEIGHT] SECONDS PROGRAM [ARGUMENTS...]
#       Starts PROGRAM and succeeds once it shows a window named TITLE (at least the given
#       size) and is still running a moment later; then ends it.
#
# WINEPREFIX names the prefix to use (the tests keep theirs in the build folder). Wine's
# per-user files (HOME) go next to it, never into the real home folder.
set -uo pipefail

mode=run
title=""
min_width=0
min_height=0
case "${1:-}" in
    --prepare) mode=prepare; shift ;;
    --expect-window)
        mode=window; title="${2:?window title}"; shift 2
        if [ "${1:-}" = --min-size ]; then
            min_width="${2%%x*}"; min_height="${2##*x}"; shift 2
        fi
        ;;
esac
limit="${1:?time limit in seconds}"
shift

: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix to use}"
mkdir -p "$(dirname "$WINEPREFIX")"
WINEPREFIX="$(cd "$(dirname "$WINEPREFIX")" && pwd)/$(basename "$WINEPREFIX")"
export WINEPREFIX
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers, no menu entries on the (virtual) desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME="$WINEPREFIX.home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME"

# One user of the prefix at a time.
exec 8> "$WINEPREFIX.lock"
if ! flock -w "$limit" 8; then
    echo "wine-run: the Wine prefix $WINEPREFIX stayed busy for $limit s" >&2
    exit 1
fi

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""

cleanup()
{
    if [ -n "$program_pid" ]; then { kill -9 "$program_pid"; wait "$program_pid"; } 2> /dev/null; fi
    timeout 20 wineserver -k > /dev/null 2>&1
    timeout 20 wineserver -w > /dev/null 2>&1
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null
        wait "$xvfb_pid" 2> /dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display of our own: Xvfb picks a free display number and reports it on -displayfd.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$xvfb_pid" 2> /dev/null; then break; fi
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "wine-run: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

prepare()
{
    local seconds="$1"
    if [ -f "$WINEPREFIX/system.reg" ]; then
        return 0
    fi
    echo "wine-run: creating the Wine prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    timeout -k 10 "$seconds" wineboot --init > "$work/wineboot.log" 2>&1
    local status=$?
    timeout 60 wineserver -w > /dev/null 2>&1
    if [ $status -ne 0 ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
        if [ $status -eq 124 ]; then echo "wine-run: Wine's first start took more than $seconds s" >&2; fi
        cat "$work/wineboot.log" >&2
        rm -rf "$WINEPREFIX"
        return 1
    fi
}

case "$mode" in
    prepare)
        prepare "$limit"
        exit $?
        ;;

    run)
        prepare "$limit" || exit 1
        program="${1:?program}"
        shift
        timeout -k 10 "$limit" wine "$program" "$@"
        status=$?
        if [ $status -eq 124 ]; then echo "wine-run: $(basename "$program") ran longer than $limit s" >&2; fi
        exit $status
        ;;

    window)
        prepare "$limit" || exit 1
        program="${1:?program}"
        shift
        wine "$program" "$@" > "$work/program.log" 2>&1 &
        program_pid=$!
        deadline=$((SECONDS + limit))
        found=""
        while [ $SECONDS -lt $deadline ]; do
            if ! kill -0 "$program_pid" 2> /dev/null; then
                wait "$program_pid"
                echo "wine-run: $(basename "$program") ended (exit code $?) before it showed a window named \"$title\"" >&2
                cat "$work/program.log" >&2
                exit 1
            fi
            found="$(xdotool search --onlyvisible --name "^${title}\$" 2> /dev/null | head -n 1)"
            [ -n "$found" ] && break
            sleep 0.5
        done
        if [ -z "$found" ]; then
            echo "wine-run: no window named \"$title\" within $limit s" >&2
            cat "$work/program.log" >&2
            exit 1
        fi
        # Still running, with its window, a moment later: it did not fall over while opening.
        sleep 2
        if ! kill -0 "$program_pid" 2> /dev/null; then
            echo "wine-run: $(basename "$program") ended right after showing its window" >&2
            cat "$work/program.log" >&2
            exit 1
        fi
        if ! xdotool search --onlyvisible --name "^${title}\$" > /dev/null 2>&1; then
            echo "wine-run: the window \"$title\" disappeared" >&2
            exit 1
        fi
        geometry="$(xdotool getwindowgeometry "$found")"
        echo "wine-run: $(basename "$program") shows its window \"$title\":"
        echo "$geometry"
        read -r width height <<< "$(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<< "$geometry")"
        if [ "${width:-0}" -lt "$min_width" ] || [ "${height:-0}" -lt "$min_height" ]; then
            echo "wine-run: the window is smaller than ${min_width}x${min_height}" >&2
            exit 1
        fi
        exit 0
        ;;
esac
