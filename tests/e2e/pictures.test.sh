#!/usr/bin/env bash
# The terminal display's picture mode in real terminals under Xvfb: kitty (the kitty graphics
# protocol, software OpenGL) and xterm started as a VT340 (sixel). In each, vexo runs from the
# terminal's shell, keys come from the X server, and screenshots of the terminal window are
# held pixel for pixel against the headless display's frames of the same moment, scaled by the
# same factor: the first page, a smooth row in progress, panning that moves the text and not
# the status line, the search panel's slide, the title screen's copper bar with a grey per scan
# line. Esc leaves no picture behind and a shell that takes commands. kitty once more with the
# pictures sent along, as over ssh (the viewer in a /dev/shm of its own, which kitty cannot
# see): the first page, a smooth row, the search panel. mlterm (sixel) and Konsole (kitty),
# which are sent each changed frame whole: the first page (for mlterm within the rounding of a
# sixel colour's percent), the search panel, the help panel. How the screen is
# shown is chosen on the terminal's answers (how soon is printed): kitty in kitty and Konsole,
# sixel in xterm -ti vt340 and mlterm, cells in plain xterm and in tmux.
#   tests/e2e/pictures.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
name=pictures
. "$(dirname "$0")/lib/tmux.sh"
. "$(dirname "$0")/lib/xvfb.sh"
. "$(dirname "$0")/lib/xshell.sh"
start_x_terminals kitty xterm xwd

# The picture checkers, built from the program's own PNG reader.
shot="$work/terminal_shot"
probe="$work/frame_probe"
c++ -std=c++20 -O2 -I"$root" "$root/tests/e2e/terminal_shot.cpp" "$root/front/script/png_writer.cpp" \
    "$root/front/script/png_calls.cpp" "$root/pc/host_library.cpp" \
    "$root/front/picture/sixel.cpp" $(pkg-config --cflags --libs libpng) -o "$shot"
c++ -std=c++20 -O2 -I"$root" "$root/tests/e2e/frame_probe.cpp" "$root/front/script/png_writer.cpp" \
    "$root/front/script/png_calls.cpp" "$root/pc/host_library.cpp" \
    $(pkg-config --cflags --libs libpng) -o "$probe"

# Lines long enough to pan across, each unlike the others.
awk 'BEGIN { for (i = 1; i <= 300; i++) { s = "line " i ":"; for (j = 1; j <= 30; j++) s = s " " i * j; print s } }' \
    >"$work/text.txt"
cd "$work"

# ---- The headless frames to hold the screenshots against --------------------------------------

# reference NAME KEYS FIRST LAST [FILE]: frames FIRST..LAST of a headless run as NAME/N.png.
# Without a file it is the title screen, which needs a terminal as standard input (script
# lends one): from anything else the viewer would read its text.
reference() {
    local dir=$1 keys=$2 first=$3 last=$4 list="" f
    mkdir -p "$work/$dir"
    for f in $(seq "$first" "$last"); do list+="$f:$work/$dir/$f.png,"; done
    if [ -n "${5:-}" ]; then
        VEXO_DISPLAY=headless VEXO_KEYS="$keys" VEXO_SHOTS="${list%,}" "$vexo" "$5" \
            >"$work/$dir.log" 2>&1 || fail_now "the headless run for $dir failed: $(cat "$work/$dir.log")"
    else
        VEXO_DISPLAY=headless VEXO_KEYS="$keys" VEXO_SHOTS="${list%,}" \
            script -qec "'$vexo' >'$work/$dir.log' 2>&1" /dev/null </dev/null >/dev/null ||
            fail_now "the headless run for $dir failed: $(cat "$work/$dir.log")"
    fi
}
reference first "@400 Esc" 300 300 text.txt
reference row "@150 ScrollLock @200 PgDn @600 Esc" 190 400 text.txt
reference pan "@200 l*60 @400 Esc" 199 300 text.txt
reference panel "@150 F7 @300 Esc @450 Esc" 140 330 text.txt
reference title "@900 x" 420 640
reference help "@150 F1 @450 Esc @550 Esc" 400 400 text.txt
reference panelup "@150 F7 @300 Esc @450 Esc" 290 290 text.txt
frames() { ls "$work/$1"/*.png; }

# ---- Terminals ----------------------------------------------------------------------------------

# Checks the choice and how soon it was made, and reads the picture's place: sets $x $y $scale.
expect_shows() {
    local want=$1 line ms
    line=$(grep -m1 " shows " "$work/log")
    echo "$want: $line" >&2
    grep -m1 " answers " "$work/log" >&2 || true
    [[ "$line" == *" shows $want"* ]] || fail "$want is chosen (the log says: $line)"
    ms=$(echo "$line" | awk '{ print int($1) }')
    # How soon is a figure (bench/picture_terminals): on a loaded machine the start itself
    # takes longer. What the test holds is that the terminal's answers ended the wait, never
    # its deadline.
    grep -q "^ *[0-9.]* ms  answers after [0-9.]* ms: device attributes [0-9]" "$work/log" ||
        fail "$want is chosen on the terminal's answers, not at the wait's end ($(grep " answers " "$work/log"))"
    if [ "$want" != cells ]; then
        x=$(echo "$line" | sed -n 's/.* at \([0-9]*\), [0-9]* (scale.*/\1/p')
        y=$(echo "$line" | sed -n 's/.* at [0-9]*, \([0-9]*\) (scale.*/\1/p')
        scale=$(echo "$line" | sed -n 's/.*(scale \([0-9]*\)).*/\1/p')
    fi
}

# shoot N PREFIX: N screenshots of the window as fast as they come, the pictures extracted.
shoot() {
    local i
    for i in $(seq 1 "$1"); do
        xwd -id "$window" -silent >"$work/$2-$i.xwd" || true
    done
    for i in $(seq 1 "$1"); do
        "$shot" extract "$work/$2-$i.xwd" "$x" "$y" "$scale" "$work/$2-$i.png" >/dev/null ||
            echo "$2-$i: a VGA pixel is not an exact block" >>"$work/blocks"
        rm -f "$work/$2-$i.xwd"
    done
}

# matches PREFIX N REFDIR: "SHOT FRAME" for each shot that shows a frame of REFDIR exactly.
matches() {
    local shots=() i
    for i in $(seq 1 "$2"); do shots+=("$work/$1-$i.png"); done
    "$shot" find $sixel "${shots[@]}" -- $(frames "$3") | grep -v ' none ' || true
}

shows_first_page() {
    shoot 1 now
    [ -n "$(matches now 1 first)" ]
}

shows_bounce() {
    shoot 1 now
    [ -n "$(matches now 1 title)" ]
}

# ---- Everything one terminal must show ----------------------------------------------------------

# The picture's place in the window, found by the first pixel of $placecolour in the first
# page, where the window has more around its text area than the terminal counts in (Konsole's
# tool bar, mlterm's margins); $placeflag --sixel where the window shows it as a sixel colour.
place_picture() {
    local at
    xwd -id "$window" -silent >"$work/place.xwd" || return 1
    at=$("$shot" place $placeflag "$work/place.xwd" "$work/first/300.png" "$scale" "$placecolour") ||
        return 1
    x=${at% *}
    y=${at#* }
}

shows_help() {
    shoot 1 now
    [ -n "$(matches now 1 help)" ]
}

shows_panel_up() {
    shoot 1 now
    [ -n "$(matches now 1 panelup)" ]
}

# The search panel (F7) comes up and goes again (Esc); where each frame goes whole, a
# terminal may well show none of its way up.
check_panel_up() {
    press F7
    poll shows_panel_up || fail "$kind: the window shows the search panel as the headless frame does"
    press Escape
    poll shows_first_page || fail "$kind: the first page is back after the search panel"
}

# The help panel (F1) comes up and goes again (Esc).
check_help() {
    press F1
    poll shows_help || fail "$kind: the window shows the help panel as the headless frame does"
    press Escape
    poll shows_first_page || fail "$kind: the first page is back after the help panel"
}

# The viewer on text.txt, its first page shown exactly.
start_viewer() {
    view text.txt
    expect_shows "$kind"
    if [ -n "${placecolour:-}" ]; then
        poll place_picture || fail_now "$kind: the picture is found in the window"
    fi
    poll shows_first_page ||
        fail_now "$kind: the window shows the headless frame of the first page ($("$shot" find $sixel "$work/now-1.png" -- "$work/first/300.png"))"
}

quit_viewer() {
    press Escape
    poll more_prompts "$before" || fail_now "$kind: Esc ends the viewer"
}

# A smooth row in progress: Scroll Lock (F12) and PgDn, 23 rows of 8 frames.
check_smooth_row() {
    local m k mid
    press F12 Next
    shoot 40 row
    mid=0
    m=0
    while read -r s f; do
        m=$((m + 1))
        k=$("$shot" vshift "$work/first/300.png" "$f")
        [ "$k" = none ] && { fail "$kind: $s shows no shift of the first page"; continue; }
        if [ $((k % 16)) -ne 0 ]; then
            [ $((k % 2)) -eq 0 ] || fail "$kind: a row in progress moves by 2 scan lines a frame, not to $k"
            [ "$("$shot" status $sixel "$work/first/300.png" "$s")" = same ] ||
                fail "$kind: the status line moves while the text is $k scan lines higher"
            mid=$((mid + 1))
        fi
    done < <(matches row 40 row)
    echo "$kind: smooth row: $m of 40 screenshots show a frame exactly, $mid of them a row in progress" >&2
    [ "$m" -ge 10 ] || fail "$kind: most screenshots of the smooth row show a headless frame exactly ($m of 40)"
    [ "$mid" -ge 1 ] || fail "$kind: a screenshot shows a row in progress"
}

# Panning: l held down moves the text left pixel by pixel, a column at a time, the status line
# stays.
check_panning() {
    local m p mid
    xdotool key --repeat 40 --delay 15 l &
    local typist=$!
    shoot 20 pan
    wait "$typist" || true
    mid=0
    m=0
    while read -r s f; do
        m=$((m + 1))
        p=$("$shot" hshift "$work/first/300.png" "$f")
        [ "$p" = none ] && { fail "$kind: $s shows no shift of the first page"; continue; }
        if [ $((p % 9)) -ne 0 ]; then
            [ "$("$shot" status $sixel "$work/first/300.png" "$s")" = same ] ||
                fail "$kind: the status line moves while the text is $p pixels left"
            mid=$((mid + 1))
        fi
    done < <(matches pan 20 pan)
    echo "$kind: panning: $m of 20 screenshots show a frame exactly, $mid of them a column in progress" >&2
    [ "$m" -ge 5 ] || fail "$kind: most screenshots of the panning show a headless frame exactly ($m of 20)"
    [ "$mid" -ge 1 ] || fail "$kind: a screenshot shows a column in progress"
}

# The search panel slides up (F7) and down again (Esc), only the rows it covers changing: tried
# until a screenshot catches it on its way.
check_panel() {
    local full lines mid
    full=$("$shot" lines "$work/panel/149.png" "$work/panel/290.png")
    mid=0
    for _ in 1 2 3 4 5; do
        press F7
        shoot 8 panel
        press Escape
        shoot 8 panelout
        while read -r s f; do
            lines=$("$shot" lines "$work/panel/149.png" "$f")
            [ "$lines" -gt 0 ] && [ "$lines" -lt "$full" ] && mid=$((mid + 1))
        done < <(matches panel 8 panel; matches panelout 8 panel)
        [ "$mid" -ge 1 ] && break
        poll shows_first_page || true
    done
    echo "$kind: search panel: $mid screenshots on its way ($full scan lines when up)" >&2
    [ "$mid" -ge 1 ] || fail "$kind: a screenshot shows the search panel on its way"
}

# A screenshot of the window in $work/after.xwd without the viewer's text and status colours.
viewer_colours_gone() {
    local colour
    xwd -id "$window" -silent >"$work/after.xwd" || return 1
    for colour in 0,170,170 85,85,255; do
        [ "$("$shot" count "$work/after.xwd" "$colour")" = 0 ] || return 1
    done
}

check_terminal() {
    local kind=$1 m k
    rm -f "$work/blocks"
    start_viewer
    check_smooth_row
    quit_viewer
    start_viewer
    check_panning
    quit_viewer
    start_viewer
    check_panel
    [ -f "$work/blocks" ] && fail "$kind: $(head -1 "$work/blocks")"

    # Esc: no picture left, the shell takes commands.
    poll shows_first_page || true
    quit_viewer
    type_line "clear"
    # The terminal redraws in its own time: looked at until the viewer's colours are gone.
    poll viewer_colours_gone || true
    for colour in 0,170,170 85,85,255; do
        [ "$("$shot" count "$work/after.xwd" "$colour")" = 0 ] ||
            fail "$kind: after Esc the window still shows the viewer's colour $colour"
    done
    rm -f "$work/sane"
    type_line "echo sane-\$((40 + 2)) > $work/sane"
    poll grep -qx sane-42 "$work/sane" || fail "$kind: the shell takes commands after Esc"

    # The title screen: its copper bar, a grey per scan line, as the headless frames show it.
    view
    expect_shows "$kind"
    # The fades, the bar's growth and its hold take 5.9 s; then it bounces.
    poll shows_bounce || fail "$kind: the title screen's bar bounces as in the headless frames"
    shoot 10 title
    m=0
    while read -r s f; do
        m=$((m + 1))
        k=$("$shot" copper "$s")
        [ "$k" -ge 40 ] || fail "$kind: the copper bar has a grey per scan line ($k lines in a row)"
    done < <(matches title 10 title)
    echo "$kind: title: $m of 10 screenshots show a frame of the bounce exactly" >&2
    [ "$m" -ge 3 ] || fail "$kind: the copper bar's bounce shows the headless frames exactly ($m of 10)"
    press x
    poll more_prompts "$before" || fail "$kind: a key ends the title screen"
}

# ---- kitty --------------------------------------------------------------------------------------

sixel=""
start_kitty
check_terminal kitty
[ "$scale" = 2 ] || fail "kitty's 1500 x 850 window shows the picture at scale 2, not $scale"
grep -q "through shared memory" "$work/log" || fail "kitty reads the pictures from shared memory"
stop_terminal

# kitty with the pictures sent along: the viewer's shared memory is out of kitty's sight.
if unshare -m true 2>/dev/null || unshare -rm true 2>/dev/null; then
    start_kitty
    runner=v-apart
    kind=kitty
    rm -f "$work/blocks"
    start_viewer
    grep -q " shows kitty.*, sent along" "$work/log" ||
        fail "kitty apart from the viewer's shared memory is sent the pictures along: $(grep " shows " "$work/log")"
    check_smooth_row
    quit_viewer
    start_viewer
    check_panel
    [ -f "$work/blocks" ] && fail "kitty, sent along: $(head -1 "$work/blocks")"
    quit_viewer
    runner=v
    stop_terminal
else
    echo "kitty, sent along: not tried (no mount namespace can be made here)" >&2
fi

# ---- xterm as a VT340 ---------------------------------------------------------------------------

sixel=--sixel
start_xterm_vt340
check_terminal sixel
stop_terminal

# Wider than the 1000 pixels of xterm's largest sixel picture: centred in the window all the
# same (at 420 of 1560), the first page exact there.
start_xterm_vt340 260x40
kind=sixel
start_viewer
[ "$x" = 420 ] || fail "xterm 1560 pixels wide: the picture is centred, at 420, not at $x"
check_panel
quit_viewer
stop_terminal

# ---- mlterm and Konsole: each changed frame whole ---------------------------------------------

# mlterm (sixel) erases what a sixel band leaves out: whole pictures, colours within the
# rounding of a sixel colour's percent (mlterm rounds otherwise than xterm).
if command -v mlterm >/dev/null; then
    sixel=--percent placeflag=--sixel placecolour=85,85,255
    start_mlterm
    kind=sixel
    start_viewer
    grep -q "secondary device attributes 24;" "$work/log" || fail "mlterm answers as mlterm"
    check_panel_up
    check_help
    quit_viewer
    stop_terminal
    echo "mlterm: the first page, the search panel and the help panel shown" >&2
else
    fail "mlterm is not installed (scripts/dev installs it)"
fi

# Konsole answers the kitty query but ignores kitty's edits of a picture: whole pictures. No
# menu bar, tab bar or margin; its tool bar stays, above the text area.
if command -v konsole >/dev/null; then
    sixel="" placeflag="" placecolour=0,170,170
    start_konsole
    kind=kitty
    start_viewer
    grep -q "secondary device attributes 1;115;" "$work/log" || fail "Konsole answers as Konsole"
    check_panel_up
    check_help
    quit_viewer
    stop_terminal
    echo "Konsole: the first page, the search panel and the help panel shown" >&2
else
    fail "konsole is not installed (scripts/dev installs it)"
fi
placecolour=""

# ---- Cells where the terminal shows no pictures ----------------------------------------------

start_terminal xterm -fn fixed -geometry 100x30+0+0 -b 0 -bw 0 -e
view text.txt
expect_shows cells
press Escape
poll more_prompts "$before" || fail "plain xterm: Esc ends the viewer"
stop_terminal

tmux_start_shell 80 25
rm -f "$work/log"
run_in_pane "$work/v text.txt"
wait_viewer "tmux"
expect_shows cells
keys Escape
wait_for "EXIT-STATUS=0" || fail "tmux: Esc ends the viewer"
expect_sane "tmux"

finish
