# Shared by the standalone checks (sourced): a virtual display and a home folder of their own,
# the program started, its window found and the editor located in it.
#   start_standalone PROGRAM    starts it in the background (pid in $app_pid) and waits for
#                               its window ($window, $window_width, $window_height)
#   locate_editor W H           sets $editor_x $editor_y: the top-left corner of an editor of
#                               W x H in the window (an even border around it, the title bar and
#                               JUCE's notification bar above it)
#   window_pixels X Y W H ...   mean colour and brightness spread of rectangles of the window
#   wait_for_editor W H         locates the editor and waits until it is painted (fails after 20 s)
#   only_window_shown           fails when the program shows any other window (a dialog)
#   end_session                 stops the program and the display, removes the home folder
# The checks always use a display of their own, never the user's desktop: they click and read
# the screen. The editor tests' display script finds a free display without racing the other
# tests that start one at the same time.

work=$(mktemp -d)
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
mkdir -p "$XDG_CONFIG_HOME"
app_pid=""
display_script="$(dirname "${BASH_SOURCE[0]}")/../gui/virtual-display.sh"
"$display_script" start "$work/display" > /dev/null || { rm -rf "$work"; echo "no virtual display"; exit 1; }
export DISPLAY=":$(cat "$work/display/display")"

stop_standalone() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2> /dev/null && wait "$app_pid" 2> /dev/null
        app_pid=""
    fi
}

start_standalone() {
    "$1" > "$work/standalone.log" 2>&1 &
    app_pid=$!
    window=""
    for _ in $(seq 1 120); do
        if ! kill -0 "$app_pid" 2> /dev/null; then
            echo "standalone exited early:"; cat "$work/standalone.log"; return 1
        fi
        window=$(xdotool search --onlyvisible --pid "$app_pid" --name "^Quorvane$" 2> /dev/null | head -n 1)
        if [ -n "$window" ]; then
            sleep 1 # let it paint
            read -r window_width window_height <<< "$(xdotool getwindowgeometry "$window" \
                | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
            return 0
        fi
        sleep 0.25
    done
    echo "no standalone window after 30 s"; cat "$work/standalone.log"; return 1
}

end_session() {
    stop_standalone
    "$display_script" stop "$work/display"
    rm -rf "$work"
}

locate_editor() {
    local border=$(((window_width - $1) / 2))
    editor_x=$border
    editor_y=$((window_height - border - $2))
}

window_pixels() {
    "$pixels" "$window" "$@"
}

# A fresh state shows the full view in the light scheme at its default size (the design canvas
# scaled by 0.886): the left margin is chassis, below the pad grid is the GESTURES bay, and the
# editor as a whole is far from one flat colour.
wait_for_editor() {
    locate_editor "$1" "$2"
    local chassis bay whole
    for _ in $(seq 1 40); do
        read -r chassis bay whole <<< "$(window_pixels $((editor_x + 2)) $((editor_y + 200)) 12 300 \
            $((editor_x + 36)) $((editor_y + 590)) 350 6 "$editor_x" "$editor_y" "$1" "$2" \
            | awk '{ printf "%s,%s,%s,%s ", $1, $2, $3, $4 }')"
        if awk -v chassis="$chassis" -v bay="$bay" -v whole="$whole" 'BEGIN {
                split (chassis, c, ","); split (bay, b, ","); split (whole, w, ",")
                exit ((c[1] - 146) ^ 2 + (c[2] - 147) ^ 2 + (c[3] - 144) ^ 2 < 64 \
                      && (b[1] - 61) ^ 2 + (b[2] - 61) ^ 2 + (b[3] - 61) ^ 2 < 64 && w[4] > 20) ? 0 : 1 }'; then
            return 0
        fi
        sleep 0.5
    done
    echo "the editor is not painted in the window (mean red,green,blue,brightness spread:" \
         "chassis $chassis; bay $bay; editor $whole)"
    return 1
}

only_window_shown() {
    local shown
    shown=$(xdotool search --onlyvisible --pid "$app_pid" 2> /dev/null | grep -v -x "$window")
    if [ -n "$shown" ]; then
        echo "the standalone shows other windows besides its own (a dialog?):"
        for w in $shown; do echo "  $(xdotool getwindowname "$w" 2> /dev/null)"; done
        return 1
    fi
}
