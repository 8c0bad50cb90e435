#!/usr/bin/env bash
# The mouse wheel under Xvfb, turned by xdotool as a hand would: five quick notches in the
# window and in a real xterm each move the text fifteen rows, row by row; sideways notches move
# columns; in xterm a drag with Shift held still selects the terminal's text.
#   tests/e2e/wheel.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
name=wheel
# (no tmux here: the work directory, the failures and the exit)
. "$(dirname "$0")/lib/tmux.sh"
xvfb=""
viewer=""

cleanup_more() {
    if [ -n "$viewer" ]; then kill "$viewer" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}

probe="$work/frame_probe"
c++ -std=c++20 -O2 -I"$root" "$root/tests/e2e/frame_probe.cpp" "$root/front/png_writer.cpp" \
    $(pkg-config --cflags --libs libpng) -o "$probe"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY

for i in $(seq 1 300); do printf 'line %d\n' "$i"; done >"$work/text.txt"
cd "$work"

# Five notches towards the user, as a quick turn of the wheel: 30 ms apart.
turn_down() { xdotool click --repeat 5 --delay 30 5; }

# ---- The window -------------------------------------------------------------------------------

# Every second frame from 200 to 900 is read back from the window; the wheel turns at about
# frame 420, and its fifteen rows take 120 frames.
shots=""
for f in $(seq 200 2 900); do shots+="$f:$work/w-$f.png,"; done
VEXO_DISPLAY=window VEXO_SCALE=1 VEXO_KEYS="@950 Esc" VEXO_SHOTS="${shots%,}" \
    timeout 60 "$vexo" text.txt >"$work/window.log" 2>&1 &
viewer=$!
window=$(xdotool search --sync --name '^vexo$' | head -1)
xdotool mousemove --window "$window" 300 200
sleep 6
turn_down
wait "$viewer" || fail "the window run ends with exit code 0 ($(cat "$work/window.log"))"
viewer=""

# How far the text has moved at each shot, in scan lines: it grows two a frame while a row
# glides, never by a whole row at once (a busy machine may show a shot a frame late), and it
# ends fifteen rows (240 scan lines) on.
last=0
steps=0
for f in $(seq 200 2 900); do
    k=$("$probe" scroll "$work/w-200.png" "$work/w-$f.png")
    if [ "$k" = none ] || [ "$k" -lt "$last" ] || [ $((k - last)) -ge 16 ]; then
        fail "frame $f: the text moved from $last to $k scan lines"
        break
    fi
    [ "$k" -gt "$last" ] && steps=$((steps + 1))
    last=$k
done
[ "$last" = 240 ] || fail "five notches in the window move fifteen rows (240 scan lines), not $last"
[ "$steps" -ge 30 ] || fail "the window's text glides ($steps steps seen)"

# ---- xterm ------------------------------------------------------------------------------------

# xterm prints its screen to a file when F9 is pressed (a binding of xterm's own: the key does
# not reach the program), so the test reads what the terminal shows.
printed="$work/xterm-screen"
xterm -geometry 80x25 \
    -xrm 'XTerm*printFileImmediate: '"$printed" -xrm 'XTerm*printModeImmediate: 0' \
    -xrm 'XTerm*VT100.translations: #override <Key>F9: print-immediate()' \
    -e env TERM=xterm-256color VEXO_DISPLAY=terminal "$vexo" text.txt 2>"$work/xterm.log" &
viewer=$!
xt=$(xdotool search --sync --pid "$viewer" | head -1)
xdotool mousemove --window "$xt" 100 100

# The terminal's screen as it is now, one line per row.
screen() {
    rm -f "$printed"*
    xdotool key F9
    for _ in $(seq 1 100); do
        if compgen -G "$printed*" >/dev/null; then
            sleep 0.05  # written whole
            cat "$printed"*
            return 0
        fi
        sleep 0.02
    done
    return 1
}
top_line() { screen | sed -n '1s/^line \([0-9]*\) *$/\1/p'; }

for _ in $(seq 1 150); do
    screen | grep -q "F1" && break
    sleep 0.1
done
sleep 1
[ "$(top_line)" = 1 ] || fail "xterm shows the viewer with line 1 on top: $(screen | head -1)"

# The top line as the turn goes on: one row after another, not three at a time.
turn_down
seen=()
for _ in $(seq 1 40); do
    seen+=("$(top_line)")
    sleep 0.05
done
sleep 1
final=$(top_line)
[ "$final" = 16 ] || fail "five notches in xterm move fifteen rows: line $final on top, want 16"
between=$(printf '%s\n' "${seen[@]}" | sort -un | awk '$1 > 1 && $1 < 16' | wc -l)
[ "$between" -ge 4 ] || fail "xterm's text moves row by row (tops seen: ${seen[*]})"

# Sideways: the horizontal wheel moves three columns a notch.
xdotool click --repeat 2 --delay 30 7
sleep 1.5
screen | tail -n 1 | grep -qF ":006]" || fail "two notches sideways: six columns ($(screen | tail -n 1))"
screen | head -1 | grep -q "^6 *$" || fail "the text moved six columns left: $(screen | head -1)"
xdotool key Home
sleep 1

# A drag with Shift held selects the terminal's own text: "line 16" at the top (xterm takes
# the cells up to the one the drag ends on).
geometry=$(xdotool getwindowgeometry "$xt" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
read -r width height <<<"$geometry"
cellw=$((width / 80))
cellh=$((height / 25))
y=$((cellh / 2 + 2))
xdotool mousemove --window "$xt" 3 "$y" keydown shift mousedown 1 \
    mousemove --window "$xt" $((2 + 7 * cellw + 1)) "$y" mouseup 1 keyup shift
sleep 0.5
selected=$(xclip -o -selection primary 2>/dev/null || true)
[ "$selected" = "line 16" ] || fail "Shift and a drag select the text in xterm: got '$selected'"

xdotool key Escape
for _ in $(seq 1 50); do kill -0 "$viewer" 2>/dev/null || break; sleep 0.1; done
kill -0 "$viewer" 2>/dev/null && fail "Esc ends the viewer in xterm"
viewer=""

finish
