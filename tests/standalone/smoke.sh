#!/usr/bin/env bash
# Starts the standalone program as `make run` does on a machine without a sound card (and no
# JACK server) and checks that it opens its window, at least as large as the given editor
# size, with the editor painted in it and no dialog in front.
#   smoke.sh PROGRAM EDITOR_WIDTH EDITOR_HEIGHT PIXELS_PROGRAM
set -u
app="$1" editor_width="$2" editor_height="$3" pixels="$4"
source "$(dirname "$0")/session.sh"
trap end_session EXIT
export JACK_DEFAULT_SERVER="quorvane-absent-$$" # never a running server

start_standalone "$app" || exit 1
if [ "$window_width" -lt "$editor_width" ] || [ "$window_height" -lt "$editor_height" ]; then
    echo "standalone window is ${window_width}x${window_height}, smaller than ${editor_width}x${editor_height}"
    exit 1
fi
only_window_shown || exit 1

# A fresh state shows the full view in the light scheme at the editor's default size
# (design canvas scaled by 0.886): the left margin is chassis, below the pad grid is the
# GESTURES bay, and the editor as a whole is far from one flat colour.
locate_editor "$editor_width" "$editor_height"
read -r chassis bay whole <<< "$(window_pixels $((editor_x + 2)) $((editor_y + 200)) 12 300 \
    $((editor_x + 36)) $((editor_y + 590)) 350 6 \
    "$editor_x" "$editor_y" "$editor_width" "$editor_height" | awk '{ printf "%s,%s,%s,%s ", $1, $2, $3, $4 }')"
echo "mean red,green,blue,brightness spread: chassis $chassis; bay $bay; editor $whole"
if ! awk -v chassis="$chassis" -v bay="$bay" -v whole="$whole" 'BEGIN {
        split (chassis, c, ","); split (bay, b, ","); split (whole, w, ",")
        ok = (c[1] - 146) ^ 2 + (c[2] - 147) ^ 2 + (c[3] - 144) ^ 2 < 64 \
             && (b[1] - 61) ^ 2 + (b[2] - 61) ^ 2 + (b[3] - 61) ^ 2 < 64 && w[4] > 20
        exit ok ? 0 : 1 }'; then
    echo "the editor is not painted in the window"
    exit 1
fi
echo "standalone window opened (${window_width}x${window_height}) with the editor painted"
