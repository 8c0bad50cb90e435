#!/usr/bin/env bash
# Lines where a block of the file memory begins or fills, in the real program in an 80 x 25
# tmux pane: a line after a block that ended on a full line table shows as its bytes say (no
# blank before it, its tab to column 8), and with -wc or -ww a long line after a nearly full
# table is cut into rows of 80 all the same, every letter of it shown.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=block_layout
. "$(dirname "$0")/lib/tmux.sh"

status_matches() { row 25 | grep -E -- "$1" >/dev/null; }
# The rows of text above the status line.
text_rows() { pane | sed -n 1,24p | grep -v '^ *$'; }
letters() { printf "%080d" 0 | tr 0 "$1"; }
text_rows_are() { [ "$(text_rows)" = "$1" ]; }

# A block holds 509 lines ended by line feeds: the next one begins with the empty line 510.
{
    for i in $(seq 1 509); do echo x; done
    echo
    printf 'hello\tworld\n'
} >"$work/after-full.txt"

# 508 short lines take all but three entries of the table; the long line takes five rows.
{
    for i in $(seq 1 508); do echo x; done
    for c in a b c d e; do printf "%080d" 0 | tr 0 "$c"; done
    echo
} >"$work/unbalanced.txt"

tmux_start_shell

for options in "" "-wc" "-ww"; do
    run_in_pane "$vexo after-full.txt $options"
    wait_viewer "after-full.txt $options"
    keys C-End
    poll status_matches '\[000511:000\]' || fail "after-full.txt $options: not at line 511: $(row 25)"
    wait_last_text "hello→  world" ||
        fail "after-full.txt $options: line 511 does not show as its bytes say: '$(pane | sed -n 1,24p | grep -v '^ *$' | tail -n 1)'"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "after-full.txt $options: Esc"
done

for options in "-wc" "-ww"; do
    run_in_pane "$vexo unbalanced.txt $options"
    wait_viewer "unbalanced.txt $options"
    keys C-End
    poll status_matches '\[000513:000\]' || fail "unbalanced.txt $options: the long line does not end on line 513: $(row 25)"
    # End of Text leaves the last line on the fourth row: the last four rows of the long line.
    want=$(for c in b c d e; do letters $c; echo; done)
    poll text_rows_are "$want" ||
        fail "unbalanced.txt $options: the long line does not end in four rows of 80:"$'\n'"$(text_rows)"
    keys Up
    wait_row 1 "$(letters a)" || fail "unbalanced.txt $options: the row before them is not its first 80"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "unbalanced.txt $options: Esc"
done

finish
