#!/usr/bin/env bash
# The terminal log (VEXO_TERMINAL_LOG) in a real terminal, pointed where it must not write or
# must not wait: the viewed file by its own name, a link and a hard link, and a named pipe that
# nobody reads. The viewer comes up and takes keys at once, never writes the file it shows, and
# says why nothing was logged once the screen is given back; an ordinary file gets the log.
#   tests/e2e/terminal_log.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=terminal_log
. "$(dirname "$0")/lib/tmux.sh"

for i in $(seq 1 300); do printf 'line %d of the text\n' "$i"; done >"$work/text.txt"
sum=$(sha256sum <"$work/text.txt")
ln -s text.txt "$work/link.txt"
ln "$work/text.txt" "$work/hard.txt"
mkfifo "$work/log.fifo"

tmux_start_shell
for target in text.txt link.txt hard.txt log.fifo; do
    run_in_pane "env VEXO_TERMINAL_LOG=$work/$target $vexo text.txt"
    wait_viewer "the log in $target"
    keys C-End
    wait_last_text "line 300 of the text" || fail "the log in $target: the viewer does not take keys"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "the log in $target: Esc ends the viewer with exit code 0"
    case $target in
        log.fifo) why="a named pipe that nobody reads" ;;
        *) why="is a file the program reads" ;;
    esac
    pane -J | grep -F "vexo: VEXO_TERMINAL_LOG: $work/$target" >/dev/null ||
        fail "the log in $target: no message after the run"
    pane -J | grep -F "$why" >/dev/null || fail "the log in $target: the message does not say '$why'"
    expect_sane "the log in $target"
    [ "$(sha256sum <"$work/text.txt")" = "$sum" ] || fail "the viewed file was written through $target"
done

# An ordinary file takes the log, so the cases above are refused for what they are.
run_in_pane "env VEXO_TERMINAL_LOG=$work/log.txt $vexo text.txt"
wait_viewer "the log in a file of its own"
keys Escape
wait_for "EXIT-STATUS=0" || fail "the log in a file of its own: Esc"
grep -q "ms  shows " "$work/log.txt" || fail "nothing logged to a file of its own"
pane_lacks "VEXO_TERMINAL_LOG" || fail "a message about a log file of its own"

finish
