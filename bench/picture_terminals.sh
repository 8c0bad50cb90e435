#!/usr/bin/env bash
# Pictures a second that real terminals take from vexo in picture mode, and what the terminal
# and vexo cost meanwhile, beside the same terminal showing vexo in cells: kitty (the kitty
# graphics protocol, software OpenGL, at scales 1 and 2, and at scale 2 once more with the
# pictures sent along, as over ssh: the viewer in a /dev/shm of its own, which kitty cannot
# see), xterm started as a VT340 (sixel, scale 1), mlterm (sixel, whole pictures) and Konsole
# (kitty, whole pictures), one after the other in one Xvfb. In each: the auto-scroll at full
# speed (the terminal's own CPU meanwhile), then one smooth PgDn with Scroll Lock on (23 rows,
# 2.6 s), the pictures a second read from the terminal log (VEXO_TERMINAL_LOG); then 10 s of an
# idle viewer, the terminal's and vexo's user and system time from /proc. Beside them, kitty's
# floor: kitty at scale 2 redrawing for the smallest changes a program can make, 9 and 70 times
# a second (bench/kitty_redraw.py), with or without a picture on the screen.
#   bench/picture_terminals.sh [path/to/vexo [PART...]]
# PART: kitty, redraw, xterm, mlterm, konsole (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
vexo=$(realpath "${1:-build/vexo}")
parts=("${@:2}")
[ ${#parts[@]} -gt 0 ] || parts=(kitty redraw xterm mlterm konsole)
wanted() { [[ " ${parts[*]} " == *" $1 "* ]]; }
work=$(mktemp -d /tmp/vexo-picture-terminals.XXXXXX)
xvfb=""
terminal=""
cleanup() {
    if [ -n "$terminal" ]; then kill "$terminal" 2>/dev/null || true; fi
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

for i in $(seq 1 5000); do echo "line $i of a text that the auto-scroll runs through at its full speed"; done >"$work/text.txt"
cat >"$work/shellrc" <<EOF
PS1='\$ '
PROMPT_COMMAND='echo >> $work/prompts'
EOF
cat >"$work/v" <<EOF
#!/bin/sh
exec env VEXO_DISPLAY=terminal VEXO_TERMINAL_LOG=$work/log "$vexo" "\$@"
EOF
# The same in a mount namespace with a /dev/shm of its own (as root, or in a user namespace).
cat >"$work/v-apart" <<EOF
#!/bin/sh
[ "\$(id -u)" = 0 ] && apart="unshare -m" || apart="unshare -rm"
exec \$apart sh -c 'mount -t tmpfs tmpfs /dev/shm && exec "\$0" "\$@"' "$work/v" "\$@"
EOF
# The same showing cells.
printf '#!/bin/sh\nVEXO_TERMINAL=cells exec %s "$@"\n' "$work/v" >"$work/v-cells"
chmod +x "$work/v" "$work/v-apart" "$work/v-cells"
runner=v

wait_for() {  # wait_for COMMAND...: up to 15 s
    for _ in $(seq 1 150); do "$@" && return 0; sleep 0.1; done
    echo "gave up waiting for: $*" >&2
    return 1
}
prompts() { [ -f "$work/prompts" ] && wc -l <"$work/prompts" || echo 0; }
more_prompts() { [ "$(prompts)" -gt "$1" ]; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The pictures a second of the log's whole seconds since line FROM: their median.
rate_since() {
    tail -n +"$1" "$work/log" | sed -n 's/.*pictures: \([0-9.]*\) a second sent.*/\1/p' |
        sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "none"; else print v[int((NR + 1) / 2)] }'
}

measure() {
    local label=$1
    shift
    rm -f "$work/prompts"
    env -i PATH="$PATH" HOME="$work" DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 "$@" \
        bash --rcfile "$work/shellrc" --noprofile -i >/dev/null 2>&1 &
    terminal=$!
    wait_for more_prompts 0
    local window before shell viewer start scroll pgdn t0 t1 busy0 busy1 idle0 idle1
    window=$(xdotool search --pid "$terminal" | tail -1)
    xdotool windowfocus --sync "$window"
    rm -f "$work/log"
    before=$(prompts)
    xdotool type --delay 10 "$work/$runner $work/text.txt"
    xdotool key Return
    wait_for grep -qs " shows " "$work/log"
    sleep 1.5  # past the fade-in
    # Auto-scroll (Gray *) at full speed (Gray + ten times), 4 s.
    start=$(($(wc -l <"$work/log") + 1))
    xdotool key KP_Multiply KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add
    sleep 1
    busy0=$(ticks "$terminal")
    sleep 3
    busy1=$(ticks "$terminal")
    scroll=$(rate_since "$((start + 1))")
    xdotool key KP_Multiply
    sleep 0.5
    # One smooth PgDn with Scroll Lock (F12) on.
    start=$(($(wc -l <"$work/log") + 1))
    xdotool key F12 Next
    sleep 2.7
    pgdn=$(rate_since "$((start + 1))")
    xdotool key F12
    sleep 1
    # Idle: nothing typed for 10 s.
    shell=$(pgrep -P "$terminal" -x bash | sed -n 1p)
    viewer=$(pgrep -P "$shell" -x vexo | sed -n 1p)
    t0=$(ticks "$viewer")
    idle0=$(ticks "$terminal")
    sleep 10
    t1=$(ticks "$viewer")
    idle1=$(ticks "$terminal")
    xdotool key Escape
    wait_for more_prompts "$before"
    grep " shows " "$work/log" | sed 's/^ *[0-9.]* ms  //'
    awk -v l="$label" -v s="$scroll" -v p="$pgdn" -v d=$((t1 - t0)) -v b=$((busy1 - busy0)) \
        -v i=$((idle1 - idle0)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%s: auto-scroll %s pictures a second (the terminal %.0f %% of a core), smooth PgDn %s; idle: the terminal %.1f %%, vexo %.1f %% of a core\n", l, s, 100 * b / hz / 3, p, 100 * i / hz / 10, 100 * d / hz / 10 }'
    kill "$terminal" 2>/dev/null || true
    wait "$terminal" 2>/dev/null || true
    terminal=""
}

kitty_options=(--config NONE -o linux_display_server=x11 -o remember_window_size=no
               -o window_padding_width=0 -o placement_strategy=top-left -o enable_audio_bell=no)
# measure_redraw MODE RATE: kitty at scale 2 running bench/kitty_redraw.py, its own CPU over
# 5 s: what kitty spends redrawing for a change of the screen, whatever the program sends.
measure_redraw() {
    env -i PATH="$PATH" HOME="$work" DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 kitty \
        "${kitty_options[@]}" -o initial_window_width=1500 -o initial_window_height=850 -- \
        python3 "$PWD/bench/kitty_redraw.py" "$1" "$2" >/dev/null 2>&1 &
    terminal=$!
    wait_for pgrep -P "$terminal" -f kitty_redraw.py >/dev/null
    kill -0 "$terminal"
    sleep 1  # past kitty's start and the first picture
    local t0 t1
    t0=$(ticks "$terminal")
    sleep 5
    t1=$(ticks "$terminal")
    awk -v m="$1" -v r="$2" -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "kitty, scale 2, redraw alone: %s %s times a second: the terminal %.1f %% of a core\n", m, r, 100 * t / hz / 5 }'
    kill "$terminal" 2>/dev/null || true
    wait "$terminal" 2>/dev/null || true
    terminal=""
}
# measure_both LABEL TERMINAL...: in pictures, then in cells in the same terminal.
measure_both() {
    local label=$1
    shift
    runner=v
    measure "$label" "$@"
    runner=v-cells
    measure "$label, cells" "$@"
    runner=v
}
if wanted kitty; then
    measure_both "kitty, scale 1" kitty "${kitty_options[@]}" -o initial_window_width=760 \
        -o initial_window_height=440 --
    measure_both "kitty, scale 2" kitty "${kitty_options[@]}" -o initial_window_width=1500 \
        -o initial_window_height=850 --
    if unshare -m true 2>/dev/null || unshare -rm true 2>/dev/null; then
        runner=v-apart
        measure "kitty, scale 2, sent along" kitty "${kitty_options[@]}" \
            -o initial_window_width=1500 -o initial_window_height=850 --
        runner=v
    else
        echo "kitty, sent along: not measured (no mount namespace can be made here)"
    fi
fi
if wanted redraw; then
    # kitty's floor: its redraw for the smallest change, at the pulse's rate and at the scroll's.
    for rate in 9 70; do
        for mode in cell still edit move new; do measure_redraw "$mode" "$rate"; done
    done
fi
if wanted xterm; then
    measure_both "xterm -ti vt340, scale 1" xterm -ti vt340 -fn fixed -geometry 122x33+0+0 -b 0 -bw 0 -e
fi
if wanted mlterm && command -v mlterm >/dev/null; then
    measure_both "mlterm, scale 1" mlterm -g 122x33 -e
fi
if wanted konsole && command -v konsole >/dev/null; then
    measure_both "Konsole, scale 1" konsole --nofork --hide-menubar --hide-tabbar -e
fi
