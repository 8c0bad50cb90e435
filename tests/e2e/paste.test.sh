#!/usr/bin/env bash
# A paste of megabytes into the viewer in a real terminal: the keys the terminal hands on are
# cut at the bound of the display's key queue and the rest thrown away, so the text moves a
# little and stops, and a q typed after the paste ends the viewer at once.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=paste
. "$(dirname "$0")/lib/tmux.sh"

seq -f 'line %06g' 1 300000 >"$work/long.txt"
# Two megabytes of j (one line down, smoothly, each).
head -c 2000000 /dev/zero | tr '\0' j >"$work/paste.txt"

status_row() { row 25; }
line_shown() { status_row | grep -oE '\[[0-9]{6}' | tr -d '['; }

tmux_start_shell
run_in_pane "$vexo long.txt"
wait_viewer "a long file"
tmux -L "$server" load-buffer "$work/paste.txt"
tmux -L "$server" paste-buffer -t e2e
# The pasted keys are served in a few seconds, then nothing moves.
settle 5 150 || fail "the text still moves long after the paste: $(status_row)"
shown=$(line_shown)
[ -n "$shown" ] || fail "no line number in the status line: $(status_row)"
# Each j served moves one line; at most a queue of keys is served.
[ "$((10#${shown:-0}))" -le 257 ] || fail "more of the paste was served than the queue holds: line $shown"
[ "$((10#${shown:-0}))" -ge 2 ] || fail "nothing of the paste was served"
keys q
wait_for "EXIT-STATUS=0" || fail "q after the paste does not end the viewer"

finish
