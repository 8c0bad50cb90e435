#!/usr/bin/env bash
# The window display under Xvfb: the program in an SDL window, keys from the key script and from
# the X server, pictures of what the window shows (VEXO_SHOTS reads the window back) and of what
# the X server's screen shows. A smooth scroll, frame by frame on the virtual clock: a row in
# progress shows the text 2k scan lines higher, pixel panning moves the text, and the status
# line stays put in the last 16 scan lines through both; then the window on the real clock
# shows every one of those frames, in order, pixel for pixel. The window may miss the 70 Hz
# beat on a busy machine (frames are dropped, never the steps), so what it shows is checked,
# not when.
#   tests/e2e/window.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
name=window
# (no tmux here: the work directory, the failures and the exit)
. "$(dirname "$0")/lib/tmux.sh"
. "$(dirname "$0")/lib/xvfb.sh"
xvfb=""

cleanup_more() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}

# The picture checker, built from the program's own PNG reader.
probe="$work/frame_probe"
c++ -std=c++20 -O2 -I"$root" "$root/tests/e2e/frame_probe.cpp" "$root/front/script/png_writer.cpp" \
    "$root/front/script/png_calls.cpp" "$root/pc/host_library.cpp" \
    $(pkg-config --cflags --libs libpng) -o "$probe"

# An X server of our own, its screen in a file; it writes its display number once it is ready.
mkdir "$work/screen"
start_xvfb 1600x1200x24 -fbdir "$work/screen"
export DISPLAY=$xdisplay
unset WAYLAND_DISPLAY
# SDL draws the window with its own software renderer. On an X server without a graphics card it
# would otherwise take GL from Mesa's emulation, whose rasterizer threads a busy machine starves:
# each frame shown and read back then takes tens of milliseconds. The pixels are the same.
export SDL_RENDER_DRIVER=software

for i in $(seq 1 300); do printf 'line %d\n' "$i"; done >"$work/text.txt"
cd "$work"

# Runs the viewer on text.txt with the given display, key script and shots; its exit code in
# $work/rc.
run_viewer() {
    local display=$1 keys=$2 shots=$3
    shift 3
    local rc=0
    env VEXO_DISPLAY="$display" VEXO_KEYS="$keys" VEXO_SHOTS="$shots" "$@" \
        timeout 120 "$vexo" text.txt >"$work/out.log" 2>&1 || rc=$?
    echo "$rc" >"$work/rc"
}

shotlist() {  # shotlist PREFIX FIRST LAST
    local list="" f
    for f in $(seq "$2" "$3"); do list+="$f:$work/$1-$f.png,"; done
    echo "${list%,}"
}

# ---- Frame by frame: a smooth row down (j), a smooth column right (l) -------------------------

# The key comes at frame 200; frame 199 is the page before it.
run_viewer headless "@200 j @300 Esc" "$(shotlist down 199 230)"
[ "$(cat "$work/rc")" = 0 ] || fail "the headless run of j ends with exit code 0"
run_viewer headless "@200 l @300 Esc" "$(shotlist right 199 230)"
[ "$(cat "$work/rc")" = 0 ] || fail "the headless run of l ends with exit code 0"

# scroll_steps WHAT QUESTION PREFIX STEP...: the headless shots PREFIX-199 .. PREFIX-230 of a
# smooth scroll whose key came at frame 200. The frame after the key, or the one after that,
# shows the text moved by the first step (QUESTION: frame_probe voffset or hoffset against the
# page before), each frame after it by the next step, the last one drawn anew; the status line
# stays put until then, and nothing moves after. Leaves in $steps the frames of the page
# before and of each step.
scroll_steps() {
    local what=$1 question=$2 prefix=$3
    shift 3
    local before="$work/$prefix-199.png" f=200 got want
    local final=${!#}
    steps=(199)
    while [ "$f" -le 202 ] && [ "$("$probe" "$question" "$before" "$work/$prefix-$f.png")" = 0 ]; do
        f=$((f + 1))
    done
    for want in "$@"; do
        got=$("$probe" "$question" "$before" "$work/$prefix-$f.png")
        [ -n "${VEXO_E2E_DEBUG:-}" ] && echo "$prefix $f: $got" >&2
        [ "$got" = "$want" ] || { fail "$what: frame $f shows the text moved by $got, want $want"; return; }
        if [ "$want" != "$final" ]; then
            [ "$("$probe" status "$before" "$work/$prefix-$f.png")" = same ] ||
                fail "$what: frame $f: the status line moves while the text is moved by $want"
        fi
        steps+=("$f")
        f=$((f + 1))
    done
    for f in $(seq "$f" 230); do
        got=$("$probe" "$question" "$before" "$work/$prefix-$f.png")
        [ "$got" = "$final" ] || { fail "$what: frame $f after it: the text moved by $got, want $final"; return; }
    done
}

# The row: 2 scan lines higher a frame, drawn anew one text row (16) on; the column: 3 pixels
# further left a frame, drawn anew one cell (9) on.
scroll_steps "the smooth row, in scan lines" voffset down 2 4 6 8 10 12 14 16
row_frames=("${steps[@]}")
scroll_steps "the smooth column, in pixels" hoffset right 3 6 9
column_frames=("${steps[@]}")

# ---- The same scrolls in a window, on the real clock ------------------------------------------

# shown_in_order WHAT PREFIX FIRST LAST HEADLESS-PREFIX FRAMES...: the window's shots
# PREFIX-FIRST .. PREFIX-LAST show the text of those headless frames, pixel for pixel, in their
# order and every one of them: no step is left out, none comes back, the last is reached. Until
# the last, the status line is the one of the first: it stays put while the text moves. With
# the text drawn anew the status line is rewritten, which a frame shown meanwhile may catch half
# done (a slowed program writes it across a retrace, as a real VGA would show it); the last
# shot shows it whole. Shots before the first step may show a slowed fade-in still going.
shown_in_order() {
    local what=$1 prefix=$2 first=$3 last=$4 headless=$5
    shift 5
    local final=$(($# - 1)) refs=() shots=() seen=() f text status at=-1 atstatus="" from=""
    for f in "$@"; do refs+=("$work/$headless-$f.png"); done
    for f in $(seq "$first" "$last"); do shots+=("$work/$prefix-$f.png"); done
    f=$first
    while read -r text status; do
        [ -n "${VEXO_E2E_DEBUG:-}" ] && echo "$prefix $f: $text $status" >&2
        if [ "$text" = none ]; then
            [ "$at" -lt 0 ] || { fail "$what: frame $f in the window shows none of its texts (after step $at)"; return; }
        elif [ "$text" -lt "$at" ]; then
            fail "$what: frame $f in the window goes back from step $at to step $text"
            return
        else
            [ "$text" -lt "$final" ] && [ "$status" != 0 ] &&
                fail "$what: frame $f in the window: the status line is not the one before while the text is at step $text"
            [ "$text" -gt "$at" ] && from+=" $text@$f"
            seen[text]=1
            at=$text
            atstatus=$status
        fi
        f=$((f + 1))
    done < <("$probe" match "${refs[@]}" -- "${shots[@]}")
    for text in $(seq 0 "$final"); do
        [ -n "${seen[text]:-}" ] || fail "$what: step $text never reached the window (steps at frames:$from)"
    done
    [ "$at" = "$final" ] || fail "$what: the window ends at step $at of $final (steps at frames:$from)"
    [ "$atstatus" = "$final" ] || fail "$what: the window's last status line is not the one after the scroll"
}

# window_scroll PREFIX KEY: the viewer in a window at scale 1, the key at frame 700 and a shot of
# every frame from the one before it to 150 frames (2 s) on; Esc typed into the window once the
# last shot is written. A slowed start and fade-in have 10 s before the key (a key that came
# before the viewer takes keys would wait, and its scroll come after the shots), a slowed
# scroll 2 s; Esc from the X server comes only after the shots, so it is never a key waiting
# behind the other and dropped.
window_scroll() {
    local prefix=$1 key=$2 rc=0 viewer window
    env VEXO_DISPLAY=window VEXO_SCALE=1 VEXO_KEYS="@700 $key" VEXO_SHOTS="$(shotlist "$prefix" 699 849)" \
        timeout 240 "$vexo" text.txt >"$work/out.log" 2>&1 &
    viewer=$!
    window=$(timeout 60 xdotool search --sync --name '^vexo$' | sed -n 1p) || true
    # A shot a frame is more than a slowed writer takes (the sanitizer build on a busy machine):
    # the run then waits for the disk, and the last shot comes late.
    poll_tries 1800 test -e "$work/$prefix-849.png" || fail "$key in a window: the run did not reach frame 849"
    [ -n "$window" ] && xdotool key --window "$window" Escape
    wait "$viewer" || rc=$?
    [ "$rc" = 0 ] || fail "the window run of $key ends with exit code 0 (got $rc): $(head -c 300 "$work/out.log")"
}

window_scroll wdown j
[ "$("$probe" size "$work/wdown-699.png")" = "736x416" ] || fail "a picture at scale 1 is 736 x 416"
shown_in_order "the smooth row" wdown 699 849 down "${row_frames[@]}"
window_scroll wright l
shown_in_order "the smooth column" wright 699 849 right "${column_frames[@]}"

# ---- The window's size: whole factors, the 4:3 shape ------------------------------------------

run_viewer window "@100 Esc" "exit:$work/big.png" VEXO_SCALE=2 VEXO_ASPECT=4:3
[ "$(cat "$work/rc")" = 0 ] || fail "the 4:3 run ends with exit code 0"
[ "$("$probe" size "$work/big.png")" = "1472x1123" ] ||
    fail "scale 2 in 4:3 shows 1472 x 1123 pixels, not $("$probe" size "$work/big.png")"

# ---- Keys from the X server -------------------------------------------------------------------

# Keys typed into the window once the X server's screen shows it up, and what the screen shows
# then, compared with the same screens without a window: the first page, and the page after
# PgDn.
run_viewer headless "@400 Esc" "399:$work/first.png"
run_viewer headless "@150 PgDn @400 Esc" "399:$work/second.png"
[ "$("$probe" voffset "$work/first.png" "$work/second.png")" = none ] ||
    fail "PgDn moves the text on the virtual clock"

# on_screen PICTURE: the X server's screen shows the picture where the window is.
on_screen() { [ "$("$probe" screen "$work/screen/Xvfb_screen0" "$wx" "$wy" "$1")" = same ]; }
env VEXO_DISPLAY=window VEXO_SCALE=1 timeout 120 "$vexo" text.txt >"$work/out.log" 2>&1 &
viewer=$!
window=$(timeout 60 xdotool search --sync --name '^vexo$' | sed -n 1p) || true
[ -n "$window" ] || fail_now "no window named vexo came up: $(head -c 300 "$work/out.log")"
wx="" wy=""
eval "$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^\([XY]\)=\([0-9]*\)$/w\L\1\E=\2/p')"
if poll_long on_screen "$work/first.png"; then
    xdotool key --window "$window" Next
    poll_long on_screen "$work/second.png" || fail "PgDn typed into the window shows the second page"
else
    fail "the X server's screen shows the window's first page at $wx, $wy"
fi
xdotool key --window "$window" Escape
wait "$viewer" || fail "Esc typed into the window ends the run with exit code 0"

finish
