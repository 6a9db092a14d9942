#!/usr/bin/env bash
# Starts the standalone program on a virtual display and checks that it opens its window,
# and, given a minimum size, that the window is at least that large (the editor inside it).
#   smoke.sh PROGRAM [MIN_WIDTH MIN_HEIGHT]
set -u
app="$1"
min_width="${2:-0}" min_height="${3:-0}"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

export HOME="$work" XDG_CONFIG_HOME="$work/.config"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

"$app" > "$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 40); do
    window=$(xdotool search --name "^Quorvane$" 2> /dev/null | head -n 1)
    if [ -n "$window" ]; then
        sleep 0.5
        if kill -0 "$pid" 2>/dev/null; then
            size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
            read -r width height <<< "$size"
            if [ "${width:-0}" -lt "$min_width" ] || [ "${height:-0}" -lt "$min_height" ]; then
                echo "standalone window is ${width}x${height}, smaller than ${min_width}x${min_height}"
                exit 1
            fi
            echo "standalone window opened (${width}x${height})"
            exit 0
        fi
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "standalone exited early:"; cat "$work/log"; exit 1
    fi
    sleep 0.25
done
echo "no standalone window after 10 s"; cat "$work/log"
exit 1
