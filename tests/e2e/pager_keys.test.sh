#!/usr/bin/env bash
# The keys pagers have, pressed in a real terminal: q and Q quit, Space and b page, g < G >
# go to the beginning and the end of the text, n searches again; -keys lists them.
#   tests/e2e/pager_keys.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=pager_keys
. "$(dirname "$0")/lib/tmux.sh"

for i in $(seq 1 300); do
    case $i in
        100 | 200) echo "needle at $i" ;;
        *) echo "line $i" ;;
    esac
done >"$work/text.txt"

# ---- The listing ------------------------------------------------------------------------------

listing=$("$vexo" -keys)
while IFS='|' read -r code cmd key desc; do
    want=$(printf '    [-:%s]->%s  %9s :  %-19s' "$code" "$cmd" "$key" "$desc")
    grep -F -- "$want" <<<"$listing" >/dev/null || fail "-keys lists $key ($desc)"
done <<'EOF'
71|23|q|Quit at Once
51|23|Q|Quit at Once
20|04|Space|Page Down
62|03|b|Page Up
67|05|g|Beginning of Text
3c|05|<|Beginning of Text
47|24|G|Last Screenful
3e|24|>|Last Screenful
6e|10|n|Search Again
3f|21|?|Search Backward
4e|22|N|Search Other Way
64|25|d|Half Page Down
75|26|u|Half Page Up
0d|02|Enter|Scroll Down
65|02|e|Scroll Down
79|01|y|Scroll Up
3a|27|:n :p|Next/Previous File
46|28|F|Follow the File
EOF

# ---- The keys in the viewer -------------------------------------------------------------------

start() {
    run_in_pane "$vexo text.txt"
    wait_viewer text.txt
    wait_row_match 1 "^line 1 *$" || fail "$size: the viewer starts with line 1 on row 1: '$(row 1)'"
}

# expect_row N TEXT WHAT: waits for row N to show TEXT (and nothing after it).
expect_row() {
    local n=$1 text=$2 what=$3
    wait_row_match "$n" "^$text *\$" || fail "$size, $what: row $n is '$(row "$n")', want '$text'"
}

# search KEY PATTERN: the search prompt opened by KEY, the pattern typed, Enter.
search() {
    keys -l "$1"
    wait_for "search for:" || fail "$size: $1 opens the search panel"
    settle || true
    want=$2
    [ "$1" = "?" ] && direction="global backward" || direction="global forward "
    pane_has "strategy: $direction" || fail "$size: $1 sets the direction: $(pane | grep strategy)"
    keys -l "$want"
    keys Enter
    wait_text_gone "search for:" || fail "$size: the panel goes away after Enter"
}

for size in 25 24; do
    tmux_start_shell 80 "$size"
    # The last text row: the bottom one above the status line (24 rows spare it).
    bottom=$((size == 25 ? 24 : 23))
    start
    keys Space
    expect_row 1 "line 24" "Space pages down"
    keys Space
    expect_row 1 "line 47" "Space again"
    keys b
    expect_row 1 "line 24" "b pages up"
    keys d
    expect_row 1 "line 36" "d goes half a page down"
    keys u
    expect_row 1 "line 24" "u goes half a page up"
    keys Enter
    expect_row 1 "line 25" "Enter goes a row down"
    keys e
    expect_row 1 "line 26" "e goes a row down"
    keys j
    expect_row 1 "line 27" "j goes a row down"
    keys y
    expect_row 1 "line 26" "y goes a row up"
    keys k
    expect_row 1 "line 25" "k goes a row up"
    keys G
    expect_row "$bottom" "line 300" "G shows the last screenful"
    keys g
    # (the beginning of the text stands on the margin row, with three empty rows above it)
    expect_row 4 "line 1" "g goes to the beginning"
    keys -l '>'
    expect_row "$bottom" "line 300" "> shows the last screenful"
    keys -l '<'
    expect_row 4 "line 1" "< goes to the beginning"
    keys C-End
    expect_row 4 "line 300" "Ctrl-End leaves the last line on the margin row"
    keys -l '<'
    expect_row 4 "line 1" "< goes to the beginning"

    keys F7
    wait_for "search for:" || fail "$size: F7 opens the search panel"
    keys -l needle
    keys Enter
    wait_text_gone "search for:" || fail "$size: the panel goes away after Enter"
    expect_row 4 "needle at 100" "the search finds the first needle"
    keys n
    expect_row 4 "needle at 200" "n finds the next needle"
    keys N
    expect_row 4 "needle at 100" "N finds the needle before"

    keys -l '<'
    expect_row 4 "line 1" "< goes to the beginning"
    search / needle
    expect_row 4 "needle at 100" "/ finds the first needle"
    search '?' needle
    expect_row 4 "needle at 200" "? finds the last needle"
    keys n
    expect_row 4 "needle at 100" "n goes on backward after ?"
    keys N
    expect_row 4 "needle at 200" "N goes forward after ?"

    keys q
    wait_for "EXIT-STATUS=0" || fail "$size: q ends the viewer with exit code 0"
    expect_sane "q in 80 x $size"

    start
    keys Q
    wait_for "EXIT-STATUS=0" || fail "$size: Q ends the viewer with exit code 0"
    expect_sane "Q in 80 x $size"
done

finish
