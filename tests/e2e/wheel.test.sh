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
. "$(dirname "$0")/lib/xvfb.sh"
xvfb=""
viewer=""

cleanup_more() {
    if [ -n "$viewer" ]; then kill "$viewer" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}

probe="$work/frame_probe"
c++ -std=c++20 -O2 -I"$root" "$root/tests/e2e/frame_probe.cpp" "$root/front/script/png_writer.cpp" \
    "$root/front/script/png_calls.cpp" "$root/pc/host_library.cpp" \
    $(pkg-config --cflags --libs libpng) -o "$probe"

# An X server of our own, its screen in a file; it writes its display number once it is ready.
mkdir "$work/screen"
start_xvfb 1600x1200x24 -fbdir "$work/screen"
export DISPLAY=$xdisplay
unset WAYLAND_DISPLAY

for i in $(seq 1 300); do printf 'line %d\n' "$i"; done >"$work/text.txt"
cd "$work"

# Five notches towards the user, as a quick turn of the wheel: 30 ms apart.
turn_down() { xdotool click --repeat 5 --delay 30 5; }

# ---- The window -------------------------------------------------------------------------------

# The page fifteen rows on, as the headless display shows it after five notches of the key
# script.
VEXO_DISPLAY=headless VEXO_KEYS="@100 WheelDown*5 @600 Esc" VEXO_SHOTS="599:$work/moved.png" \
    "$vexo" text.txt >"$work/headless.log" 2>&1 || fail_now "the headless run: $(cat "$work/headless.log")"

# Every second frame from 300 to 700 is read back from the window; the wheel turns once the
# window has shown frame 300 (the viewer is up and has taken keys for three seconds), and its
# fifteen rows take 120 frames. The shots are written behind the run, and a run that asks for
# more of them than the disk takes waits for it: a slowed program (a busy machine, the
# sanitizer build) may glide on after frame 700. Esc comes from the X server once its screen
# shows the page fifteen rows on.
shots=""
for f in $(seq 300 2 700); do shots+="$f:$work/w-$f.png,"; done
VEXO_DISPLAY=window VEXO_SCALE=1 VEXO_SHOTS="${shots%,}" \
    timeout 240 "$vexo" text.txt >"$work/window.log" 2>&1 &
viewer=$!
window=$(timeout 60 xdotool search --sync --name '^vexo$' | sed -n 1p) || true
[ -n "$window" ] || fail_now "no window named vexo came up: $(head -c 300 "$work/window.log")"
poll_long test -e "$work/w-300.png" || fail_now "the window run did not reach frame 300"
wx="" wy=""
eval "$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^\([XY]\)=\([0-9]*\)$/w\L\1\E=\2/p')"
xdotool mousemove --window "$window" 300 200
turn_down
# on_screen PICTURE: the X server's screen shows the picture where the window is.
on_screen() { [ "$("$probe" screen "$work/screen/Xvfb_screen0" "$wx" "$wy" "$1")" = same ]; }
poll_long test -e "$work/w-700.png" || fail "the window run did not reach frame 700"
poll_long on_screen "$work/moved.png" ||
    fail "five notches in the window show the page fifteen rows on, as the headless display does"
xdotool key --window "$window" Escape
rc=0
wait "$viewer" || rc=$?
viewer=""
[ "$rc" = 0 ] || fail "Esc ends the window run with exit code 0, not $rc ($(cat "$work/window.log"))"

# How far the text has moved at each shot, in scan lines: it grows two a frame while a row
# glides, never by a whole row at once (a busy machine may show a shot a frame late), and it
# goes no further than fifteen rows (240 scan lines).
last=0
steps=0
for f in $(seq 300 2 700); do
    k=$("$probe" scroll "$work/w-300.png" "$work/w-$f.png")
    if [ "$k" = none ] || [ "$k" -lt "$last" ] || [ $((k - last)) -ge 16 ]; then
        fail "frame $f: the text moved from $last to $k scan lines"
        break
    fi
    [ "$k" -gt "$last" ] && steps=$((steps + 1))
    last=$k
done
[ "$last" -le 240 ] || fail "frame 700: the text moved past fifteen rows ($last scan lines)"
[ "$steps" -ge 30 ] || fail "the window's text glides ($steps steps seen)"
[ "$("$probe" scroll "$work/w-300.png" "$work/moved.png")" = 240 ] ||
    fail "the headless page after five notches is fifteen rows (240 scan lines) on"

# ---- xterm ------------------------------------------------------------------------------------

# xterm prints its screen to a file when F9 is pressed (a binding of xterm's own: the key does
# not reach the program), so the test reads what the terminal shows.
printed="$work/xterm-screen"
xterm -geometry 80x25 \
    -xrm 'XTerm*printFileImmediate: '"$printed" -xrm 'XTerm*printModeImmediate: 0' \
    -xrm 'XTerm*VT100.translations: #override <Key>F9: print-immediate()' \
    -e env TERM=xterm-256color VEXO_DISPLAY=terminal "$vexo" text.txt 2>"$work/xterm.log" &
viewer=$!
xt=$(xdotool search --sync --pid "$viewer" | sed -n 1p)
xdotool mousemove --window "$xt" 100 100

# The terminal's screen as it is now, one line per row.
screen() {
    rm -f "$printed"*
    xdotool key F9
    local file
    for _ in $(seq 1 100); do
        file=$(compgen -G "$printed*" | sed -n 1p) || true
        # xterm writes the file in one go and ends each row with a line feed, the last too.
        if [ -n "$file" ] && [ "$(wc -l <"$file")" -ge 25 ]; then
            cat "$file"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
top_line() { screen | sed -n '1s/^line \([0-9]*\) *$/\1/p'; }
top_is() { [ "$(top_line)" = "$1" ]; }
status_has() { screen | tail -n 1 | grep -F -- "$1" >/dev/null; }
# For the screen to stay the same over three looks 0.3 s apart; at most 15 s.
screen_settles() {
    local before after same=0
    before=$(screen)
    for _ in $(seq 1 50); do
        sleep 0.3
        after=$(screen)
        if [ "$after" = "$before" ]; then
            same=$((same + 1))
            [ $same -ge 3 ] && return 0
        else
            same=0
        fi
        before=$after
    done
    return 1
}

poll_long status_has "F1" || fail_now "xterm shows no status line: $(cat "$work/xterm.log")"
poll top_is 1 || fail "xterm shows the viewer with line 1 on top: $(screen | sed -n 1p)"
screen_settles || true

# The top line as the turn goes on: one row after another, not three at a time. Looked at
# until it has stayed put for a second (at most 30 s).
turn_down
seen=()
same=0
for _ in $(seq 1 300); do
    top=$(top_line)
    if [ ${#seen[@]} -gt 0 ] && [ "$top" = "${seen[-1]}" ] && [ "$top" != 1 ]; then
        same=$((same + 1))
    else
        same=0
    fi
    seen+=("$top")
    [ $same -ge 10 ] && break
    sleep 0.05
done
screen_settles || true
final=$(top_line)
[ "$final" = 16 ] || fail "five notches in xterm move fifteen rows: line $final on top, want 16"
between=$(printf '%s\n' "${seen[@]}" | sort -un | awk '$1 > 1 && $1 < 16' | wc -l)
[ "$between" -ge 4 ] || fail "xterm's text moves row by row (tops seen: ${seen[*]})"

# Sideways: the horizontal wheel moves three columns a notch.
xdotool click --repeat 2 --delay 30 7
poll status_has ":006]" || true
screen_settles || true
status_has ":006]" || fail "two notches sideways: six columns ($(screen | tail -n 1))"
screen | sed -n 1p | grep "^6 *$" >/dev/null || fail "the text moved six columns left: $(screen | sed -n 1p)"
xdotool key Home
poll status_has ":000]" || fail "Home: the text back at column 1 ($(screen | tail -n 1))"
poll top_is 16 || fail "Home keeps line 16 on top: $(screen | sed -n 1p)"

# A drag with Shift held selects the terminal's own text: "line 16" at the top (xterm takes
# the cells up to the one the drag ends on).
geometry=$(xdotool getwindowgeometry "$xt" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
read -r width height <<<"$geometry"
cellw=$((width / 80))
cellh=$((height / 25))
y=$((cellh / 2 + 2))
xdotool mousemove --window "$xt" 3 "$y" keydown shift mousedown 1 \
    mousemove --window "$xt" $((2 + 7 * cellw + 1)) "$y" mouseup 1 keyup shift
selection() { xclip -o -selection primary 2>/dev/null || true; }
selection_is() { [ "$(selection)" = "$1" ]; }
poll selection_is "line 16" || fail "Shift and a drag select the text in xterm: got '$(selection)'"

xdotool key Escape
wait_pid_gone "$viewer" || fail "Esc ends the viewer in xterm"
viewer=""

finish
