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
    grep -qE "^    \[-:$code\]->$cmd +$key :  $desc" <<<"$listing" ||
        fail "-keys lists $key ($desc)"
done <<'EOF'
71|07|q|Exit Viewer
51|07|Q|Exit Viewer
20|04|Space|Page Down
62|03|b|Page Up
67|05|g|Beginning of Text
3c|05|<|Beginning of Text
47|06|G|End of Text
3e|06|>|End of Text
6e|10|n|Search Again
EOF

# ---- The keys in the viewer -------------------------------------------------------------------

tmux_start_shell

start() {
    run_in_pane "$vexo text.txt"
    wait_viewer text.txt
    row 1 | grep "^line 1 *$" >/dev/null || fail "the viewer starts at line 1"
}

# press KEY... then wait for row N to begin with TEXT.
expect_row() {
    local n=$1 text=$2 what=$3
    wait_row_match "$n" "^$text *\$" || fail "$what: row $n is '$(row "$n")', want '$text'"
}

start
keys Space
expect_row 1 "line 24" "Space pages down"
keys Space
expect_row 1 "line 47" "Space again"
keys b
expect_row 1 "line 24" "b pages up"
keys G
expect_row 4 "line 300" "G goes to the end of the text"
keys g
# (the beginning of the text stands on the margin row, with three empty rows above it)
expect_row 4 "line 1" "g goes to the beginning"
keys -l '>'
expect_row 4 "line 300" "> goes to the end"
keys -l '<'
expect_row 4 "line 1" "< goes to the beginning"

keys F7
wait_for "search for:" || fail "F7 opens the search panel"
keys -l needle
keys Enter
wait_text_gone "search for:" || fail "the panel goes away after Enter"
expect_row 4 "needle at 100" "the search finds the first needle"
keys n
expect_row 4 "needle at 200" "n finds the next needle"

keys q
wait_for "EXIT-STATUS=0" || fail "q ends the viewer with exit code 0"
expect_sane "q"

start
keys Q
wait_for "EXIT-STATUS=0" || fail "Q ends the viewer with exit code 0"
expect_sane "Q"

finish
