#!/usr/bin/env bash
# Bytes a terminal may hand the viewer in one read that no key press makes: long runs of Esc
# (a paste, a program writing to the terminal), alone and before the rest of a key. The viewer
# takes each as one key at most, stays up, goes on taking keys, and ends as usual on Esc.
#   tests/e2e/key_bytes.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=key_bytes
. "$(dirname "$0")/lib/tmux.sh"

for i in $(seq 1 300); do printf 'line %d\n' "$i"; done >"$work/text.txt"

# N bytes of Esc in hex, for send-keys -H, which writes them to the pane in one go.
escs() { printf '1b %.0s' $(seq 1 "$1"); }

tmux_start_shell
cases=(
    "130 4f 50|130 Escs and F1"
    "255 4f 41|255 Escs and Up (application mode)"
    "130 5b 41|130 Escs and Up"
    "130 4f|130 Escs and O"
    "1000|1000 Escs alone"
)
for c in "${cases[@]}"; do
    bytes=${c%%|*} what=${c#*|}
    count=${bytes%% *} tail=${bytes#"$count"}
    run_in_pane "$vexo text.txt"
    wait_viewer "$what"
    pid=$(viewer_pid)
    # shellcheck disable=SC2046
    keys -H $(escs "$count") $tail
    # A pause, so that the run most likely comes in a read of its own; nothing below depends on
    # it, as a terminal may as well hand the next key over in the same read.
    sleep 0.5
    # Whatever the run gave, the viewer still takes keys: Ctrl-Home puts the line 1 on the
    # margin row, and a page down from there shows the line 21 on top.
    keys C-Home
    if ! wait_row 4 "line 1"; then
        if pid_gone "$pid"; then
            fail "$what: the viewer is gone ($(pane | grep EXIT-STATUS))"
            expect_sane "$what"
            continue
        fi
        fail "$what: Ctrl-Home after the run"
    fi
    keys NPage
    wait_row 1 "line 21" || fail "$what: PgDn after the run"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "$what: Esc ends the viewer with exit code 0"
    expect_sane "$what"
done

finish
