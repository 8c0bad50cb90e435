#!/usr/bin/env bash
# The window display under Xvfb: the program in an SDL window, keys from the key script and from
# the X server, pictures of what the window shows (VEXO_SHOTS reads the window back). Checks the
# pixels of a smooth scroll: a row in progress shows the text 2k scan lines higher, pixel
# panning moves the text, and the status line stays put in the last 16 scan lines through both.
#   tests/e2e/window.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
name=window
# (no tmux here: the work directory, the failures and the exit)
. "$(dirname "$0")/lib/tmux.sh"
xvfb=""

cleanup_more() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}

# The picture checker, built from the program's own PNG reader.
probe="$work/frame_probe"
c++ -std=c++20 -O2 -I"$root" "$root/tests/e2e/frame_probe.cpp" "$root/front/png_writer.cpp" \
    $(pkg-config --cflags --libs libpng) -o "$probe"

# An X server of our own; it writes its display number once it is ready.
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

# Runs the viewer in a window on text.txt with the given key script and shots; its exit code in
# $work/rc.
run_window() {
    local keys=$1 shots=$2
    shift 2
    local rc=0
    env VEXO_DISPLAY=window VEXO_KEYS="$keys" VEXO_SHOTS="$shots" "$@" \
        timeout 60 "$vexo" text.txt >"$work/out.log" 2>&1 || rc=$?
    echo "$rc" >"$work/rc"
}

shotlist() {  # shotlist PREFIX FIRST LAST
    local list="" f
    for f in $(seq "$2" "$3"); do list+="$f:$work/$1-$f.png,"; done
    echo "${list%,}"
}

# ---- A smooth row down (j), then a smooth column right (l) ------------------------------------

run_window "@200 j @300 l @400 Esc" "$(shotlist down 199 230),$(shotlist right 299 330)" VEXO_SCALE=1
[ "$(cat "$work/rc")" = 0 ] || fail "the window run ends with exit code 0 (got $(cat "$work/rc"))"
[ "$("$probe" size "$work/down-199.png")" = "736x416" ] || fail "a picture at scale 1 is 736 x 416"

# Each picture of the row shows the text k scan lines higher, k even and growing to 16 (the
# row drawn anew); while the row is in progress the status line does not move.
last=0
between=0
for f in $(seq 200 230); do
    k=$("$probe" voffset "$work/down-199.png" "$work/down-$f.png")
    [ -n "${VEXO_E2E_DEBUG:-}" ] && echo "down $f: $k" >&2
    if [ "$k" = none ] || [ $((k % 2)) -ne 0 ] || [ "$k" -lt "$last" ]; then
        fail "frame $f of the smooth row: text $k scan lines higher after $last"
        break
    fi
    if [ "$k" -gt 0 ] && [ "$k" -lt 16 ]; then
        [ "$k" -gt "$last" ] && between=$((between + 1))
        [ "$("$probe" status "$work/down-199.png" "$work/down-$f.png")" = same ] ||
            fail "frame $f: the status line stays where it was while the text moves $k lines"
    fi
    last=$k
done
[ "$between" -ge 4 ] || fail "the row moved in steps of 2 scan lines ($between steps seen)"
[ "$last" = 16 ] || fail "the row ends one text row (16 scan lines) higher, not $last"

# The column: the text moves left by a few pixels a frame until a whole cell (9 pixels), then
# the screen is drawn anew one column on; the status line does not move meanwhile.
last=0
between=0
for f in $(seq 300 330); do
    p=$("$probe" hoffset "$work/right-299.png" "$work/right-$f.png")
    [ -n "${VEXO_E2E_DEBUG:-}" ] && echo "right $f: $p" >&2
    if [ "$p" = none ] || [ "$p" -lt "$last" ] || [ "$p" -gt 9 ]; then
        fail "frame $f of the smooth column: text $p pixels left after $last"
        break
    fi
    [ "$p" = 9 ] && break  # a whole column: drawn anew, the panning is over
    if [ "$p" -gt 0 ]; then
        [ "$p" -gt "$last" ] && between=$((between + 1))
        [ "$("$probe" status "$work/right-299.png" "$work/right-$f.png")" = same ] ||
            fail "frame $f: pixel panning moves the status line"
    fi
    last=$p
done
[ "$between" -ge 2 ] || fail "the column moved by pixels ($between steps seen)"
[ "$p" = 9 ] || fail "the column ends one cell (9 pixels) further left, not $p"

# ---- The window's size: whole factors, the 4:3 shape ------------------------------------------

run_window "@100 Esc" "50:$work/big.png" VEXO_SCALE=2 VEXO_ASPECT=4:3
[ "$(cat "$work/rc")" = 0 ] || fail "the 4:3 run ends with exit code 0"
[ "$("$probe" size "$work/big.png")" = "1472x1123" ] ||
    fail "scale 2 in 4:3 shows 1472 x 1123 pixels, not $("$probe" size "$work/big.png")"

# ---- Keys from the X server -------------------------------------------------------------------

# The same screen without a window, for comparison: the first page, and the page after PgDn.
VEXO_DISPLAY=headless VEXO_KEYS="@400 Esc" VEXO_SHOTS="399:$work/first.png" "$vexo" text.txt
VEXO_DISPLAY=headless VEXO_KEYS="@150 PgDn @400 Esc" VEXO_SHOTS="399:$work/second.png" \
    "$vexo" text.txt
VEXO_DISPLAY=window VEXO_SCALE=1 VEXO_KEYS="@800 Esc" VEXO_SHOTS="799:$work/typed.png" \
    timeout 60 "$vexo" text.txt >"$work/out.log" 2>&1 &
viewer=$!
window=$(xdotool search --sync --name '^vexo$' | head -1)
sleep 3
xdotool key --window "$window" Next
wait "$viewer" || fail "the window run with typed keys ends with exit code 0"
[ "$("$probe" voffset "$work/second.png" "$work/typed.png")" = 0 ] ||
    fail "PgDn typed into the window shows the second page"
[ "$("$probe" voffset "$work/first.png" "$work/typed.png")" = 0 ] &&
    fail "the typed PgDn moved the text"

finish
