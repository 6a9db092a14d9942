#!/usr/bin/env bash
# Starts the standalone program on a virtual display and checks that it opens its window.
set -u
app="$1"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

export HOME="$work" XDG_CONFIG_HOME="$work/.config"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

"$app" > "$work/log" 2>&1 &
pid=$!
for _ in $(seq 1 40); do
    if xdotool search --name "^Quorvane$" > /dev/null 2>&1; then
        sleep 0.5
        if kill -0 "$pid" 2>/dev/null; then
            echo "standalone window opened"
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
