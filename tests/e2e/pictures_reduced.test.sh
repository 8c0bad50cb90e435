#!/usr/bin/env bash
# Sixel pictures scaled down in a real xterm -ti vt340 smaller than the VGA's 720 x 400, under
# Xvfb: the window's text area is held against the headless frame of the first page as the
# program's own layout scales it down (tests/e2e/reduced_shot.cpp): the picture lies within the
# rows the terminal shows, the status line (the frame's last row of cells) is whole, and every
# pixel is the frame's within the rounding of a sixel colour's percent.
#   - a bitmap font, the window exactly its cells: 100 x 29 cells of 6 x 13, 600 x 377 pixels;
#   - a TrueType font of cells taller than two bands of sixel, 75 x 22 cells of 8 x 17;
#   - the same in a window larger than its cells (as a user drags its corner), before the
#     viewer starts and while it runs: xterm's pty then tells the window's size, more than the
#     rows it shows, and xterm answers neither CSI 14 t nor CSI 16 t (its window operations are
#     not allowed).
#   tests/e2e/pictures_reduced.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
name=pictures_reduced
. "$(dirname "$0")/lib/tmux.sh"
. "$(dirname "$0")/lib/xvfb.sh"
. "$(dirname "$0")/lib/xshell.sh"
start_x_terminals xterm xwd fc-match

shot="$work/terminal_shot"
reduced="$work/reduced_shot"
c++ -std=c++20 -O2 -I"$root" "$root/tests/e2e/terminal_shot.cpp" "$root/front/script/png_writer.cpp" \
    "$root/front/script/png_calls.cpp" "$root/pc/host_library.cpp" "$root/front/picture/sixel.cpp" \
    $(pkg-config --cflags --libs libpng) -o "$shot"
c++ -std=c++20 -O2 -I"$root" "$root/tests/e2e/reduced_shot.cpp" "$root/front/picture/layout.cpp" \
    "$root/front/picture/sixel.cpp" "$root/front/script/png_writer.cpp" \
    "$root/front/script/png_calls.cpp" "$root/pc/host_library.cpp" \
    $(pkg-config --cflags --libs libpng) -o "$reduced"

awk 'BEGIN { for (i = 1; i <= 300; i++) { s = "line " i ":"; for (j = 1; j <= 30; j++) s = s " " i * j; print s } }' \
    >"$work/text.txt"
cd "$work"

# The first page as the headless display shows it.
VEXO_DISPLAY=headless VEXO_KEYS="@400 Esc" VEXO_SHOTS="300:$work/first.png" "$vexo" text.txt \
    >"$work/first.log" 2>&1 || fail_now "the headless run failed: $(cat "$work/first.log")"

# The window's size in pixels: "WIDTH HEIGHT".
window_size() {
    xdotool getwindowgeometry --shell "$window" | awk -F= '$1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { print w, h }'
}

# The layout the terminal log tells last (at the start, or laid out again after a change of
# size), scaled down, in $layout; false when there is none.
last_layout() {
    local line
    line=$(grep -E " (shows sixel|laid out again): " "$work/log" | tail -1)
    read -ra layout < <(echo "$line" | sed -n 's/.*the picture \([0-9]*\) x \([0-9]*\) pixels at \([0-9]*\), \([0-9]*\) (scale 0) on \([0-9]*\) x \([0-9]*\) cells of \([0-9]*\) x \([0-9]*\).*/\1 \2 \3 \4 \5 \6 \7 \8/p') || true
    [ "${#layout[@]}" = 8 ]
}

# Whether the window shows the first page as the last layout of the log scales it down into
# the text area $textwidth x $textheight at $border, $border; what reduced_shot says is in
# $work/held.
shows_reduced_page() {
    last_layout || { echo "no layout scaled down in the log" >"$work/held"; return 1; }
    xwd -id "$window" -silent >"$work/now.xwd" || return 1
    "$shot" png "$work/now.xwd" "$work/now.png" || return 1
    "$reduced" "$work/now.png" "$border" "$border" "$textwidth" "$textheight" "$work/first.png" \
        "${layout[@]}" >"$work/held" 2>&1
}

# held_reduced WHAT: the window shows the first page scaled down, within the text area, its
# status line whole.
held_reduced() {
    if poll shows_reduced_page; then
        echo "$1: $(tr '\n' ';' <"$work/held")" >&2
    else
        fail "$1: the window shows the first page scaled down into its $textwidth x $textheight pixels of text: $(tr '\n' ';' <"$work/held")"
    fi
}

# The viewer on text.txt, sixel chosen; $what names the case.
start_viewer() {
    local line
    view text.txt
    line=$(grep -m1 " shows " "$work/log")
    echo "$what: $line" >&2
    grep -m1 " answers " "$work/log" >&2 || true
    [[ "$line" == *" shows sixel: "* ]] || fail_now "$what: sixel is chosen (the log says: $line)"
}

quit_viewer() {
    press Escape
    poll more_prompts "$before" || fail_now "$what: Esc ends the viewer"
}

# resize COLS ROWS: the window made a pixel short of a cell more than COLS x ROWS cells each way,
# as a user drags its corner.
resize() {
    xdotool windowsize --sync "$window" $((($1 + 1) * cellwidth - 1 + 2 * border)) \
        $((($2 + 1) * cellheight - 1 + 2 * border))
}

# in_xterm WHAT COLS ROWS BORDER [--larger|--resized] XTERM-OPTIONS...: xterm -ti vt340 of COLS
# x ROWS cells within a border of BORDER pixels, the size of its cells read off its window.
# With --larger it starts with more cells and is made smaller (resize) before the viewer
# starts; with --resized the same while the viewer runs. The viewer shows the first page
# scaled down.
in_xterm() {
    local more=0 when=""
    what=$1
    local cols=$2 rows=$3
    border=$4
    shift 4
    if [ "$1" = --larger ] || [ "$1" = --resized ]; then
        more=4
        when=$1
        shift
    fi
    local startcols=$((cols + more)) startrows=$((rows + more))
    start_terminal xterm -ti vt340 "$@" -geometry "${startcols}x${startrows}+0+0" -b "$border" -bw 0 -e
    read -r width height < <(window_size)
    cellwidth=$(((width - 2 * border) / startcols))
    cellheight=$(((height - 2 * border) / startrows))
    [ $((cellwidth * startcols + 2 * border)) = "$width" ] &&
        [ $((cellheight * startrows + 2 * border)) = "$height" ] ||
        fail_now "$what: xterm's window of $startcols x $startrows cells is $width x $height pixels: no whole cells"
    what="$what ($cellwidth x $cellheight pixels a cell)"
    if [ "$when" = --larger ]; then
        resize "$cols" "$rows"
        rm -f "$work/stty"
        type_line "stty size > $work/stty"
        poll test -s "$work/stty" || fail_now "$what: the shell tells the size of its terminal"
        [ "$(cat "$work/stty")" = "$rows $cols" ] ||
            fail_now "$what: the window holds $rows rows of $cols cells, not $(cat "$work/stty")"
    fi
    start_viewer
    if [ "$when" = --resized ]; then
        textwidth=$((startcols * cellwidth))
        textheight=$((startrows * cellheight))
        held_reduced "$what, before"
        resize "$cols" "$rows"
    fi
    textwidth=$((cols * cellwidth))
    textheight=$((rows * cellheight))
    held_reduced "$what"
    quit_viewer
    stop_terminal
}

font=$(fc-match -f '%{family[0]}' monospace)
in_xterm "the fixed font, 600 x 377 pixels" 100 29 0 -fn fixed
# Cells taller than two bands of sixel: xterm draws no band that begins in the last row.
in_xterm "$font 10 points, 75 x 22 cells" 75 22 0 -fa "$font" -fs 10
# The pty tells the window's size, more than the rows shown.
in_xterm "$font 10 points, 75 x 20 cells in a larger window" 75 20 2 --larger -fa "$font" -fs 10
in_xterm "$font 10 points, made 75 x 20 cells in a larger window as the viewer runs" 75 20 2 \
    --resized -fa "$font" -fs 10

finish
