#!/usr/bin/env bash
# The viewer in a terminal of 80 x 24, the most common default size: the status line on the
# last row and 23 text rows above it (the bottom text row is left out, so line 1 shows when the
# file opens), the panels whole, and resizing between 24 and 25 rows while the text scrolls.
#   tests/e2e/rows24.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=rows24
. "$(dirname "$0")/lib/tmux.sh"

for i in $(seq 1 400); do printf 'line %d\n' "$i"; done >"$work/text.txt"

# The number N of row 1's "line N" (empty when row 1 holds something else).
first_line() { row 1 | sed -nE 's/^line ([0-9]+) *$/\1/p'; }

# layout ROWS: the pane shows a whole screen for a terminal of ROWS rows: text rows 1 to
# ROWS - 1 hold consecutive lines, the status line is on row ROWS.
layout() {
    local rows=$1 text n
    text=$(pane)
    echo "$text" | sed -n "${rows}p" | grep -F "F1" >/dev/null || return 1
    n=$(echo "$text" | sed -nE '1s/^line ([0-9]+) *$/\1/p')
    [ -n "$n" ] || return 1
    echo "$text" | sed -n "1,$((rows - 1))p" |
        awk -v n="$n" '$0 !~ "^line " (n + NR - 1) " *$" { bad = 1 } END { exit bad }'
}

resize() { tmux -L "$server" resize-window -t e2e -x 80 -y "$1"; }

tmux_start_shell 80 24
run_in_pane "$vexo text.txt"
wait_for "F1" || fail_now "the viewer comes up in 80 x 24"
wait_flag alternate_on 1 || fail "the viewer holds the alternate screen"
settle || true
row 24 | grep -F "[000004:000]" >/dev/null || fail "the status line is on the last row: '$(row 24)'"
row_matches 1 "^line 1 *$" || fail "line 1 shows when the file opens: row 1 is '$(row 1)'"
row_matches 23 "^line 23 *$" || fail "23 text rows above the status line: row 23 is '$(row 23)'"
pane | grep -F "needs at least" >/dev/null && fail "no note about the size in 80 x 24"

# The panels cover the bottom of the screen and stay whole.
keys F1
wait_for "Legal" || fail "F1 opens the help panel"
settle || true
row 24 | grep "[^ ]" >/dev/null || fail "the help panel reaches the last row"
pane | grep -F "Legal" >/dev/null || fail "the help panel's last line is shown"
pane | grep -F "Beginning of Lines" >/dev/null || fail "the help panel's first key row is shown"
keys Escape
wait_text_gone "Legal" || fail "Esc closes the help panel"
settle || true
keys F7
wait_for "search for:" || fail "F7 opens the search panel"
settle || true
row 24 | grep -F "case: no" >/dev/null || fail "the search options line is on the last row: '$(row 24)'"
row 22 | grep -F "F1" >/dev/null || fail "the status line stands above the prompt: '$(row 22)'"
keys Escape
wait_text_gone "search for:" || fail "Esc closes the search panel"
settle || true

# Resizing while the auto-scroll runs: each size shows its own layout, right away and as the
# text goes on moving.
keys '*'
first_line_past() { [ -n "$(first_line)" ] && [ "$(first_line)" -gt "$1" ]; }
# The auto-scroll has begun: the text has left line 1.
poll_long first_line_past 1 || fail "the auto-scroll moves the text (line '$(first_line)' on top)"
before=$(first_line)
for rows in 25 24 25 24 25 24; do
    resize "$rows"
    poll layout "$rows" || fail "resized to 80 x $rows while scrolling: the layout is not right"
done
[ -n "$before" ] && poll_long first_line_past "$before" ||
    fail "the text went on scrolling through the resizes (line '$before', then '$(first_line)')"
keys '*'
settle || true

# At rest the two sizes show the same position: 25 rows show the bottom text row that 24 leave
# out.
resize 24
poll layout 24 || fail "at rest in 80 x 24"
settle || true
at24=$(first_line)
status24=$(row 24 | grep -oE '[0-9]{6}:[0-9]{3}')
resize 25
poll layout 25 || fail "at rest in 80 x 25"
settle || true
at25=$(first_line)
status25=$(row 25 | grep -oE '[0-9]{6}:[0-9]{3}')
[ -n "$at24" ] && [ "$at25" = "$at24" ] ||
    fail "row 1 of 80 x 24 (line $at24) is row 1 of 80 x 25 (line $at25)"
[ "$status24" = "$status25" ] || fail "the line number stays as it is ($status24, $status25)"

# Fewer than 24 rows: the note, and the screen again once there is room.
resize 23
wait_for "vexo needs at least 80 x 24; the terminal is 80 x 23." || fail "a note in 80 x 23"
resize 24
poll layout 24 || fail "back to 80 x 24, the screen is drawn again"

keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc ends the viewer"
expect_sane "80 x 24"

# Starting in fewer than 24 rows is refused as before.
resize 23
run_in_pane "$vexo text.txt"
wait_exit || fail "the viewer ends at once in 80 x 23"
pane | grep -xF "vexo: the terminal is 80 x 23; vexo needs at least 80 x 24." >/dev/null ||
    fail "the message names the sizes"
pane | grep -xF "EXIT-STATUS=1" >/dev/null || fail "exit code 1 in 80 x 23"
expect_sane "80 x 23"

finish
