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
wait_for_editor "$editor_width" "$editor_height" || exit 1
only_window_shown || exit 1
echo "standalone window opened (${window_width}x${window_height}) with the editor painted"
