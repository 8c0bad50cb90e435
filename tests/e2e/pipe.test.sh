#!/usr/bin/env bash
# Pipe mode in the real program, in an 80 x 25 tmux pane: the piped text shows while the pipe is
# still open and more of it shows as it comes, keys come from the terminal although standard
# input is the pipe and are served while a fast pipe is copied, the copy of the input never has a name, a copy that reaches its limit stops
# with a message, -wc and -ww take effect, and a file of /proc is read like a pipe.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=pipe
. "$(dirname "$0")/lib/tmux.sh"

nothing_left() { [ -z "$(find "$work/tmp" -mindepth 1 2>/dev/null)" ]; }
status_row() { row 25; }
status_matches() { status_row | grep -E -- "$1" >/dev/null; }
# run_piped PRODUCER [OPTIONS [ENV=VALUE ...]]: PRODUCER | vexo -pipe OPTIONS in the pane, the
# viewer's pid in $work/pid, its exit status printed after it as EXIT-STATUS=n.
run_piped() {
    local producer=$1 options=${2:-}
    shift 2 || shift $#
    rm -f "$work/pid"
    keys "clear; $producer | sh -c 'echo \$\$ > $work/pid; exec env $* $vexo -pipe $options'; echo EXIT-STATUS=\$?" Enter
}

tmux_start_shell

# ---- Text that is there at once ---------------------------------------------------------------

run_piped "seq -f 'line %02g of the pipe' 1 60"
wait_viewer "sixty lines"
pane_has "line 01 of the pipe" || fail "the piped text is not shown"
status_row | grep -F "[vexo∙stdin]" >/dev/null || fail "the status line does not name stdin: $(status_row)"
holds_nameless_copy "$(viewer_pid)" || fail "no nameless copy of standard input while viewing"
# Standard input is the pipe, so a key that moves the text came from the terminal.
keys PageDown
wait_for "line 30 of the pipe" || fail "PgDn did not move the text"
wait_text_gone "line 01 of the pipe" || fail "PgDn left line 1 on the screen"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc did not end the viewer with exit code 0"
nothing_left || fail "something of the copy is left in TMPDIR"

# ---- Text that comes later --------------------------------------------------------------------

# The writer holds the second line back until the test has looked (at most two minutes).
run_piped "(echo first; timeout 120 sh -c 'until [ -e $work/go ]; do sleep 0.1; done'; echo second)"
wait_for "first" || fail_now "the first line never showed"
# The writer is still waiting: the first line shows before the input has ended, and the busy
# cell turns where the colon after the line number stands.
pane_lacks "second" || fail "the second line showed before it was written"
poll status_matches '\[000001[|/\\-]000\]' || fail "no busy cell while the input comes: $(status_row)"
touch "$work/go"
wait_for "second" || fail "the second line did not show when it came"
# The input has ended: the colon is back, and the text stays where a two-line file would show it.
poll status_matches '\[000002:000\]' || fail "the busy cell did not stop: $(status_row)"
[ "$(row 3)" = first ] && [ "$(row 4)" = second ] || fail "the two lines are not on rows 3 and 4"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after the input ended"

# While the pipe stays open the viewer takes keys, and every way out leaves nothing. (The
# shell waits for the sleeping writer too: Ctrl-C ends it once the viewer has gone.)
for way in Esc KILL; do
    run_piped "(seq -f 'open %g' 1 100; sleep 60)"
    wait_viewer "an open pipe ($way)"
    pid=$(viewer_pid)
    group=$(ps -o pgid= -p "$pid" | tr -d ' ')
    holds_nameless_copy "$pid" || fail "$way: no nameless copy while the pipe is open"
    keys C-End
    wait_for "open 100" || fail "$way: End of Text did not reach the text read so far"
    if [ $way = Esc ]; then keys Escape; else kill -KILL "$pid"; fi
    wait_pid_gone "$pid" || fail "$way: the viewer is still running"
    nothing_left || fail "$way: something of the copy is left in TMPDIR"
    [ -n "$group" ] && kill -TERM -- "-$group" 2>/dev/null
    wait_exit || fail "$way: the pipeline did not end"
    [ $way = KILL ] && keys "reset" Enter
done

# ---- A fast pipe that goes on -----------------------------------------------------------------

# Megabytes of short lines a second, without end: keys move the text while the copy
# runs, and the busy cell turns after each of them, so the input is still being read. (The
# writer ends once the viewer has gone and its pipe with it.)
run_piped "while yes x | head -c 256k; do sleep 0.02; done" "" VEXO_TEMPLIMIT=256m
wait_for "x" || fail_now "a fast pipe showed nothing"
poll status_matches '\[000004[|/\\-]000\]' || fail "fast pipe: no busy cell: $(status_row)"
for line in 000027 000050 000073; do
    keys PageDown
    poll status_matches "\\[$line[|/\\-]000\\]" ||
        fail "fast pipe: PgDn to line $line while the copy runs: $(status_row)"
done
keys Escape
wait_for "EXIT-STATUS=0" || fail "fast pipe: Esc"
nothing_left || fail "fast pipe: something of the copy is left in TMPDIR"

# ---- An endless pipe stops at the copy's limit ------------------------------------------------

run_piped "yes x" "" VEXO_TEMPLIMIT=16m
wait_for "x" || fail_now "yes x showed nothing"
wait_for "input stopped at the copy's limit of 16m (VEXO_TEMPLIMIT)" ||
    fail "no message in the status line at the limit: $(status_row)"
# 16 MiB of "x" lines: End of Text goes to the last of them.
keys C-End
poll status_matches '\[8388608:000\]' || fail "End of Text is not the limit's last line: $(status_row)"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after the limit"
pane_has "vexo: stdin: input stopped at the copy's limit of 16m" ||
    fail "the limit is not told once the screen is given back"
nothing_left || fail "the limit: something of the copy is left in TMPDIR"

# A full disk says so the same way: a file size limit makes every write fail as one would.
keys "clear; yes x | sh -c 'ulimit -f 4096; exec $vexo -pipe'; echo EXIT-STATUS=\$?" Enter
wait_for "File too large" || fail "a copy that cannot be written says why: $(status_row)"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after a failed write"
nothing_left || fail "a failed write: something of the copy is left in TMPDIR"

# ---- Options in pipe mode ---------------------------------------------------------------------

long="$(printf 'word%02d ' $(seq 1 25))end"
for option in "" -ww -wc; do
    run_piped "echo '$long'" "$option"
    wait_viewer "a long line, '$option'"
    if [ -z "$option" ]; then
        pane_lacks "end" || fail "without a wrap option the line is wrapped"
    else
        pane_has "end" || fail "$option: the long line is not wrapped"
    fi
    # Word wrap cuts between words, column wrap at the 80th column.
    if [ "$option" = -ww ]; then
        pane | grep -E '^ ?word1[0-9] ' >/dev/null || fail "-ww does not cut between words"
    fi
    if [ "$option" = -wc ]; then
        pane | grep -E '^d1[0-9] ' >/dev/null || fail "-wc does not cut at the 80th column"
    fi
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "$option: Esc"
done

# ---- A file of /proc says it has no bytes but has text -----------------------------------------

run_in_pane "$vexo /proc/version"
wait_viewer "/proc/version"
pane_has "Linux version" || fail "/proc/version is not shown"
status_row | grep -F "[vexo∙version]" >/dev/null || fail "the status line does not name the file"
keys Escape
wait_for "EXIT-STATUS=0" || fail "/proc/version: Esc"

finish
