#!/usr/bin/env bash
# The viewer in a real terminal, as a user meets it: an 80 x 25 tmux pane running a shell, the
# program started from it, keys typed, the pane's text read back.
#   tests/e2e/viewer.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=viewer
. "$(dirname "$0")/lib/tmux.sh"

bottom() { row 25; }
top() { row 1; }

# The status line field "NNNNNN:OOO" of the bottom row.
position() { bottom | grep -oE '[0-9]{6,7}:[0-9]{3}' | sed -n 1p; }

position_is() { [ "$(position || true)" = "$1" ]; }
top_begins() { [[ "$(top)" == "$1"* ]]; }

# For the status line to show the position (a slowed program takes its time to get there), then
# for the pane to settle, and the position still to be the one wanted: it went there and stays.
expect_position() {
    local want=$1 what=$2
    poll_long position_is "$want" || true
    settle || true
    local got
    got=$(position || true)
    [ "$got" = "$want" ] || fail "$what: status line shows '$got', want '$want'"
}

# The same for the top row to begin with the text.
expect_top() {
    local want=$1 what=$2
    poll_long top_begins "$want" || true
    settle || true
    local got
    got=$(top)
    [[ "$got" == "$want"* ]] || fail "$what: top row is '$got', want it to begin '$want'"
}

# Starts the viewer on a file from the shell and waits for its status line.
start_viewer() {
    keys "clear; $vexo $*; echo VIEWER-ENDED" Enter
    wait_for "F1" || fail "the viewer did not come up for: $*"
    settle || true
}

quit_viewer() {
    keys Escape
    wait_for "VIEWER-ENDED" || fail "Esc ends the viewer"
}

# ---- The files --------------------------------------------------------------------------------

for i in $(seq 1 42); do printf 'line %d\n' "$i"; done >"$work/answer.txt"
for i in $(seq 1 200); do printf 'line %d\n' "$i"; done >"$work/text.txt"
# Lines of 100 cells: End brings their last cell to the right edge, 20 columns on.
for i in $(seq 1 60); do printf 'line %-94d|\n' "$i" | tr ' ' '.'; done >"$work/wide.txt"
# Larger than the small far heap below, so that its end has to be loaded on demand.
awk 'BEGIN { for (i = 1; i <= 100000; i++) printf "line %d %s\n", i, "................................................................" }' \
    >"$work/big.txt"

# ---- The terminal -----------------------------------------------------------------------------

tmux_start_shell

# ---- Status line and paging -------------------------------------------------------------------

start_viewer answer.txt
expect_position "000004:000" "first page"
bottom | grep -F "answer.txt" >/dev/null || fail "the status line names the file"
keys C-PgDn
expect_position "000042:000" "Ctrl-PgDn to the last line"
quit_viewer

start_viewer text.txt
expect_top "line 1" "first page"
keys PgDn
expect_top "line 24" "PgDn: 23 rows on"
expect_position "000027:000" "PgDn"
pane | sed -n 24p | grep "^line 47" >/dev/null || fail "PgDn: row 24 shows line 47"
keys PgUp
expect_top "line 1" "PgUp back"
quit_viewer

# ---- Home and End -----------------------------------------------------------------------------

start_viewer wide.txt
keys End
expect_position "000004:020" "End: 20 columns on"
[[ "$(top)" == *"|" ]] || fail "End: the last cell of the line stands at the right edge"
keys Home
expect_position "000004:000" "Home"
expect_top "line.1" "Home: the lines from their start"
quit_viewer

# ---- The end of a large file ------------------------------------------------------------------

keys "clear; VEXO_FARHEAP=2m $vexo big.txt; echo VIEWER-ENDED" Enter
wait_for "F1" || fail "the viewer did not come up on the large file"
settle || true
keys C-PgDn
expect_position "100000:000" "Ctrl-PgDn on the large file"
pane | sed -n 4p | grep "^line 100000 " >/dev/null || fail "the last line on the margin row"
quit_viewer

# ---- Esc gives the shell screen back ----------------------------------------------------------

keys "clear; echo BEFORE-THE-VIEWER; $vexo text.txt; echo VIEWER-ENDED" Enter
wait_for "F1" || fail "the viewer did not come up"
settle || true
pane | grep -F "BEFORE-THE-VIEWER" >/dev/null && fail "the viewer's screen covers the shell's"
keys Escape
wait_for "VIEWER-ENDED" || fail "Esc ends the viewer"
settle || true
pane | grep -F "BEFORE-THE-VIEWER" >/dev/null || fail "the shell's screen is back after Esc"
pane | grep -F "F1" >/dev/null && fail "nothing of the viewer is left on the screen"

# ---- kill -TERM leaves the terminal sane ------------------------------------------------------

run_in_pane "$vexo text.txt"
wait_viewer text.txt
kill -TERM "$(viewer_pid)"
wait_exit || fail "the viewer ends on SIGTERM"
expect_sane "SIGTERM"

finish
