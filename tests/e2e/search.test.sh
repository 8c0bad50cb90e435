#!/usr/bin/env bash
# Searching in a real terminal: an 80 x 25 tmux pane, the viewer started from a shell, the
# search panel opened with F7, text typed, the pane's text read back.
#   tests/e2e/search.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=search
. "$(dirname "$0")/lib/tmux.sh"

# The status line field "NNNNNN:OOO" wherever the status line stands. While a search runs, a
# spinner stands in place of the colon and turns about twice a second.
position() { pane | grep -oE '[0-9]{6,7}:[0-9]{3}' | sed -n 1p; }

# Until the pane has not changed for a whole second: longer than the spinner takes to turn, so
# a search that is still running is not taken for finished; up to 60 s.
quiet() { settle 6 300; }

position_is() { [ "$(position || true)" = "$1" ]; }

# For the status line to show the position (a slowed program takes its time to get there), then
# for the pane to be quiet, and the position still to be the one wanted: the view went there
# and stays.
expect_position() {
    local want=$1 what=$2
    poll_long position_is "$want" || true
    quiet || true
    local got
    got=$(position || true)
    [ "$got" = "$want" ] || fail "$what: status line shows '$got', want '$want'"
}

# Opens the panel, types the text and presses Enter.
search_for() {
    keys F7
    wait_for "search for:" || fail "F7 opens the search panel"
    keys -l "$1"
    keys Enter
    wait_text_gone "search for:" || fail "the panel goes away after Enter"
}

# ---- The file ---------------------------------------------------------------------------------

# A paste's last line: 66 characters, as many as the prompt takes.
pasted="pasted text that stands on line one hundred eighty of the haystack"
[ ${#pasted} -eq 66 ] || { echo "FAIL: the pasted line is ${#pasted} characters" >&2; exit 1; }

for i in $(seq 1 200); do
    case $i in
        180) echo "$pasted" ;;
        50) echo "needle at fifty" ;;
        120) echo "a needle at one hundred twenty" ;;
        150) echo "NEEDLE in capitals" ;;
        *) echo "line $i" ;;
    esac
done >"$work/hay.txt"

# ---- The terminal -----------------------------------------------------------------------------

tmux_start_shell
keys "clear; $vexo hay.txt; echo VIEWER-ENDED" Enter
wait_for "F1" || { echo "FAIL: the viewer did not come up" >&2; exit 1; }
settle || true

# ---- Search, Search Again, no match -----------------------------------------------------------

keys F7
wait_for "search for:" || fail "F7 opens the search panel"
wait_row_has 25 "case: no   whole words: no   regular: no  strategy: global forward  animate: no" ||
    fail "the options line under the prompt"
wait_row_has 23 "F1" || fail "the status line stands above the prompt while the panel is open"
keys -l "needle"
keys Enter
wait_text_gone "search for:" || fail "the panel goes away after Enter"
expect_position "000050:000" "the first needle comes to the margin row"
row 4 | grep "^needle at fifty" >/dev/null || fail "the line found stands on the fourth row"
row 25 | grep -F "F1" >/dev/null || fail "the status line is back at the bottom"

keys F3
expect_position "000120:000" "F3 finds the next needle"
row 4 | grep "^a needle at one hundred twenty" >/dev/null || fail "F3: the line found on the fourth row"

keys C-w
expect_position "000150:000" "Ctrl-W finds the capitals (case does not matter at first)"

keys F3
expect_position "000150:000" "no further needle: the view stays"
row 4 | grep "^NEEDLE in capitals" >/dev/null || fail "no match: the screen still shows the last find"

# ---- Esc at the prompt ------------------------------------------------------------------------

keys C-Home
expect_position "000001:000" "Ctrl-Home back to the start"
keys F7
wait_for "search for:" || fail "F7 again"
keys -l "fifty"
keys Escape
wait_text_gone "search for:" || fail "Esc closes the panel"
expect_position "000001:000" "Esc at the prompt does not move the view"

# ---- Options at the prompt: Alt+C makes case matter -------------------------------------------

keys F7
wait_for "search for:" || fail "F7 once more"
keys M-c
wait_row_has 25 "case: yes" || fail "Alt+C shows case: yes"
keys -l "NEEDLE"
keys Enter
wait_text_gone "search for:" || true
expect_position "000150:000" "with case mattering only the capitals are found"

# ---- History: Up recalls the last text --------------------------------------------------------

keys C-Home
expect_position "000001:000" "Ctrl-Home before the history"
keys F7
wait_for "search for:" || fail "F7 for the history"
keys Up
wait_row_has 24 "search for: NEEDLE" || fail "Up recalls the last text"
keys Escape
wait_text_gone "search for:" || true

# ---- A paste of 200 keys reaches the prompt whole ---------------------------------------------
# Two lines of 66 characters, each cleared with Ctrl-U, then the one to look for: only if every
# key arrives, in order, does the prompt end up holding the last line.

settle || true  # the panel's slide out, after which waiting keys are dropped
keys F7
wait_for "search for:" || fail "F7 for the paste"
tmux -L "$server" set-buffer -b paste -- "$(printf '%s\025%s\025%s' \
    "$(printf 'a%.0s' $(seq 66))" "$(printf 'b%.0s' $(seq 66))" "$pasted")"
tmux -L "$server" paste-buffer -b paste -d -t e2e
poll_long row_matches 24 "search for: $pasted" || fail "the prompt after a paste of 200 keys: $(row 24)"
keys Enter
wait_text_gone "search for:" || true
expect_position "000180:000" "the pasted text is found"

keys Escape
wait_for "VIEWER-ENDED" || fail "Esc ends the viewer"

finish
