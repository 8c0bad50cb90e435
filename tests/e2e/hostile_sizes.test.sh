#!/usr/bin/env bash
# Sizes no screen has, told by a terminal the test plays itself (lib/fake_terminal.py): answers
# to CSI 14 t and CSI 16 t of billions of pixels, at the start and later as input, sixel
# pictures going into billions of pixels (XTSMGRAPHICS), and a pty of 65535 pixels or 65535
# cells a side. Each is taken as no answer: the display lays out what it would without it (the
# terminal log says what), draws no row past what a screen can have, and q ends the program as
# ever.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=hostile_sizes
. "$(dirname "$0")/lib/tmux.sh"

fake="$(dirname "$0")/lib/fake_terminal.py"
for i in $(seq 1 300); do printf 'line %d of the text\n' "$i"; done >"$work/text.txt"

# play WHAT MODE EXPECTED-LOG-LINE [fake_terminal options]: one run; the log line is a fixed
# string the terminal log must hold.
play() {
    local what=$1 mode=$2 want=$3
    shift 3
    rm -f "$work/log"
    local report
    report=$(env -i PATH="$PATH" HOME="$work" TMPDIR="$work/tmp" TERM=xterm-256color \
        $(sanitizer_env) VEXO_DISPLAY=terminal VEXO_TERMINAL="$mode" VEXO_TERMINAL_LOG="$work/log" \
        python3 "$fake" --log "$work/log" "$@" -- "$vexo" "$work/text.txt")
    grep -qx "up 1" <<<"$report" || fail "$what: the viewer did not come up"
    grep -qx "exited 1" <<<"$report" || fail "$what: q did not end the viewer"
    grep -qx "status 0" <<<"$report" || fail "$what: exit status $(grep status <<<"$report")"
    local most
    most=$(sed -n 's/^most_row //p' <<<"$report")
    [ "${most:-0}" -le 1000 ] || fail "$what: a row $most was drawn"
    grep -qF -- "$want" "$work/log" || fail "$what: the log lacks '$want': $(cat "$work/log")"
}

nopixels="the terminal does not tell its size in pixels"
sane="shows sixel: the picture 720 x 390 pixels at 0, 0 (scale 0) on 80 x 25 cells of 9 x 16"

# The cases against which the others are read: a terminal that tells nothing, and one that
# tells its text area.
play "no size told" sixel "$nopixels"
play "a sane text area" sixel "$sane" --answer14 '4;400;720t'

# ---- Answers beyond a screen: no answer -------------------------------------------------------

play "a text area of 16384 pixels, the most a screen has" sixel "shows sixel: the picture 15840 x 8800 pixels" --answer14 '4;16384;16384t'
play "a text area of 2147483647 pixels" sixel "$nopixels" --answer14 '4;2147483647;2147483647t'
play "a text area of 100000 pixels" sixel "$nopixels" --answer14 '4;100000;100000t'
play "a cell of 30000000 pixels" sixel "$nopixels" --answer16 '6;30000000;30000000t'
# A cell that fits, but not 80 x 25 of it.
play "a cell of 16000 pixels" sixel "$nopixels" --answer16 '6;16000;16000t'
# Where sixel pictures go (XTSMGRAPHICS): a text area when the pty and CSI 14 t and 16 t tell
# nothing, but not one no screen has.
play "sixel pictures going into 720 x 400" sixel "$sane" \
    --sixelsizes '\x1b[?2;0;1000;1000S\x1b[?2;0;720;400S'
play "sixel pictures going into 2147483647 x 2147483647" sixel "$nopixels" \
    --sixelsizes '\x1b[?2;0;2147483647;2147483647S\x1b[?2;0;2147483647;2147483647S'
play "sixel pictures going into 100000 x 100000" sixel "$nopixels" \
    --sixelsizes '\x1b[?2;0;1000;1000S\x1b[?2;0;100000;100000S'
play "sixel pictures going into 720 x 400, then into 2147483647 x 2147483647" sixel \
    "laid out again: ${sane#shows sixel: }" \
    --sixelsizes '\x1b[?2;0;1000;1000S\x1b[?2;0;720;400S' --late '\x1b[?2;0;2147483647;2147483647S'
# A sane text area stands when a later answer tells one no screen has.
play "a sane answer, then a text area of 2147483647 pixels" sixel "$sane" --answer14 '4;400;720t' \
    --late '\x1b[4;2147483647;2147483647t\x1b[6;30000000;30000000t'

# ---- A pty beyond a screen: as a pty that does not say ------------------------------------------

play "a pty of 65535 x 65535 pixels" sixel "$sane" --answer14 '4;400;720t' --pixels 65535x65535
play "a pty of 80 x 25 cells, cells shown" cells "shows cells: 80 x 25 cells"
play "a pty of 65535 x 65535 cells, cells shown" cells "shows cells: 80 x 25 cells" --cells 65535x65535
play "a pty of 1000 x 1000 cells, cells shown" cells "shows cells: 1000 x 1000 cells" --cells 1000x1000
play "a pty of 65535 x 65535 cells, pictures asked for" sixel "$sane" --cells 65535x65535 \
    --answer16 '6;16;9t'

finish
