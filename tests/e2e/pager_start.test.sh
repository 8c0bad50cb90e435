#!/usr/bin/env bash
# What a less user does beyond the keys, in a real terminal of 80 x 25 and of 80 x 24: the start
# commands (+N, +G, +, +/pattern) before and after the file name, several files with a missing
# one among them (:n, :p), following a file the test appends to (F), a match at column 391 of a
# wide line, F7 with a paste typed with it and into the open prompt, a bracketed paste with no
# prompt open, and 100 j at once.
#   tests/e2e/pager_start.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=pager_start
. "$(dirname "$0")/lib/tmux.sh"

for i in $(seq 1 300); do
    case $i in
        150) echo "needle at $i" ;;
        *) echo "line $i" ;;
    esac
done >"$work/text.txt"
for i in $(seq 1 50); do echo "other $i"; done >"$work/other.txt"
for i in $(seq 1 40); do echo "log $i"; done >"$work/log.txt"
{
    printf '%391s' '' | tr ' ' '.'
    printf 'zstd'
    printf '%200s\n' '' | tr ' ' '.'
    for i in $(seq 1 60); do echo "after $i"; done
} >"$work/wide.txt"

# The number N of the "<word> N" that row R shows, or nothing.
number_on() { row "$1" | sed -nE 's/^[a-z]+ (at )?([0-9]+) *$/\2/p'; }

# view ARGS... : the viewer started with the arguments, up and settled.
view() {
    run_in_pane "$vexo $*"
    wait_viewer "$*"
}

quit() {
    keys q
    wait_for "EXIT-STATUS=0" || fail "$size: q ends the viewer ($1)"
}

for size in 25 24; do
    tmux_start_shell 80 "$size"
    bottom=$((size == 25 ? 24 : 23))  # the last text row the terminal shows
    status=$size

    # ---- Start commands --------------------------------------------------------------------
    view +50 text.txt
    wait_row_match 1 "^line 50 *$" || fail "$size: +50 before the name: row 1 is '$(row 1)'"
    quit "+50"
    view text.txt +50
    wait_row_match 1 "^line 50 *$" || fail "$size: +50 after the name: row 1 is '$(row 1)'"
    quit "+50 after"
    view +G "$work/text.txt"
    wait_row_match "$bottom" "^line 300 *$" ||
        fail "$size: +G before a path from /: row $bottom is '$(row "$bottom")'"
    quit "+G"
    view text.txt +
    wait_row_match "$bottom" "^line 300 *$" || fail "$size: + alone: row $bottom is '$(row "$bottom")'"
    quit "+"
    view +/needle text.txt
    wait_row_match 4 "^needle at 150 *$" || fail "$size: +/needle: row 4 is '$(row 4)'"
    quit "+/needle"

    # ---- Several files, one of them missing ---------------------------------------------
    run_in_pane "$vexo text.txt missing.txt other.txt 2>$work/err.txt"
    wait_viewer "several files"
    row_has "$status" "text.txt" || fail "$size: the status line names text.txt: '$(row "$status")'"
    keys Space
    wait_row_match 1 "^line 24 *$" || fail "$size: Space in text.txt"
    keys -l :n
    wait_row_has "$status" "other.txt" || fail "$size: :n shows other.txt: '$(row "$status")'"
    wait_row_match 1 "^other 1 *$" || fail "$size: other.txt from its start: '$(row 1)'"
    keys -l :p
    wait_row_has "$status" "text.txt" || fail "$size: :p shows text.txt again"
    wait_row_match 1 "^line 24 *$" || fail "$size: text.txt where it was left: '$(row 1)'"
    quit "several files"
    grep -F 'vexo: Unable to find a file matching "missing.txt". Skipped.' "$work/err.txt" >/dev/null ||
        fail "$size: the missing file is reported: '$(cat "$work/err.txt")'"

    # ---- Follow --------------------------------------------------------------------------
    for i in $(seq 1 40); do echo "log $i"; done >"$work/log.txt"
    view log.txt
    keys F
    wait_row_match "$bottom" "^log 40 *$" || fail "$size: F goes to the end: '$(row "$bottom")'"
    echo "log 41 added" >>"$work/log.txt"
    wait_row_match "$bottom" "^log 41 added *$" ||
        fail "$size: the line appended shows: row $bottom is '$(row "$bottom")'"
    echo "log 42 added" >>"$work/log.txt"
    wait_row_match "$bottom" "^log 42 added *$" || fail "$size: and the next"
    : >"$work/log.txt"
    for i in $(seq 1 30); do echo "fresh $i"; done >>"$work/log.txt"
    wait_row_has "$status" "cut short: read again from its start" ||
        fail "$size: a file cut short is reported: '$(row "$status")'"
    wait_row_match "$bottom" "^fresh 30 *$" || fail "$size: and read again: '$(row "$bottom")'"
    quit "follow"

    # ---- A match at column 391 ---------------------------------------------------------
    view wide.txt
    keys F7
    wait_for "search for:" || fail "$size: F7 opens the search panel"
    keys -l zstd
    keys Enter
    wait_row_has "$status" ":316]" || fail "$size: the offset goes to 316: '$(row "$status")'"
    row_matches 1 '^\.{75}zstd\.' || fail "$size: the match shows in the top row: '$(row 1)'"
    quit "wide"

    # ---- F7 with a paste, and 100 j at once --------------------------------------------
    view text.txt
    tmux -L "$server" set-buffer -b typed "abcdefghijklmnopqrstuvwxyz0123456789"
    # F7 and the text at once: the keys that came with F7 are thrown away, all of them.
    keys F7 \; paste-buffer -b typed -t e2e
    wait_for "search for:" || fail "$size: F7 opens the search panel"
    settle || true
    pane_lacks "opqrstuvwxyz" || fail "$size: nothing of what came with F7 is in the prompt"
    # Into the open prompt a paste arrives whole, as keys typed fast and as a bracketed paste.
    tmux -L "$server" paste-buffer -b typed -t e2e
    wait_for "search for: abcdefghijklmnopqrstuvwxyz0123456789" ||
        fail "$size: the paste arrives whole: '$(pane | grep 'search for')'"
    keys C-u
    wait_text_gone "search for: a" || fail "$size: Ctrl-U empties the prompt"
    tmux -L "$server" paste-buffer -p -b typed -t e2e
    wait_for "search for: abcdefghijklmnopqrstuvwxyz0123456789" ||
        fail "$size: the bracketed paste arrives whole: '$(pane | grep 'search for')'"
    keys Escape
    wait_text_gone "search for:" || fail "$size: Esc closes the prompt"
    settle || true
    # A bracketed paste with no prompt open is thrown away whole: the j after it moves one row
    # from line 1, where G in the paste would have moved to the end.
    tmux -L "$server" set-buffer -b moves "jjjjG"
    tmux -L "$server" paste-buffer -p -b moves -t e2e
    keys j
    wait_row_match 1 "^line 2 *$" || fail "$size: the paste did nothing, j a row: '$(row 1)'"
    settle || true
    keys k
    wait_row_match 1 "^line 1 *$" || fail "$size: k back to line 1: '$(row 1)'"
    keys -l jj
    wait_row_match 1 "^line 2 *$" || fail "$size: jj: '$(row 1)'"
    settle || true
    two=$(number_on 1)
    keys -l '<'
    wait_row_match 4 "^line 1 *$" || fail "$size: < goes to the beginning"
    keys Space
    wait_row_match 1 "^line 21 *$" || fail "$size: Space from the beginning"
    keys -l "$(printf 'j%.0s' $(seq 1 100))"
    settle || true
    hundred=$(number_on 1)
    [ "$two" = 2 ] && [ "$hundred" = 22 ] ||
        fail "$size: 100 j at once scroll as 2 do (from line 1: $two; from line 21: $hundred)"
    quit "paste"
    expect_sane "80 x $size"
done

finish
