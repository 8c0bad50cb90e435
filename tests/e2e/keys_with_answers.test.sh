#!/usr/bin/env bash
# A key typed before the terminal has answered the display's questions at the start, coming in
# the same read as the answer (lib/fake_terminal.py plays the terminal): it is the program's
# first key, however long nothing more is typed. q ends the viewer; without it, nothing does.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=keys_with_answers
. "$(dirname "$0")/lib/tmux.sh"

fake="$(dirname "$0")/lib/fake_terminal.py"
for i in $(seq 1 300); do printf 'line %d of the text\n' "$i"; done >"$work/text.txt"

# play [fake_terminal options]: one run with no q of the test's own; prints the report.
play() {
    rm -f "$work/log"
    env -i PATH="$PATH" HOME="$work" TMPDIR="$work/tmp" TERM=xterm-256color $(sanitizer_env) \
        VEXO_DISPLAY=terminal VEXO_TERMINAL_LOG="$work/log" \
        python3 "$fake" --log "$work/log" --no-q "$@" -- "$vexo" "$work/text.txt"
}

report=$(play --wait 15 --with-answer q)
grep -qx "up 1" <<<"$report" || fail "q with the answer: the viewer did not come up"
grep -qx "exited 1" <<<"$report" || fail "q with the answer: the viewer did not end"
grep -qx "status 0" <<<"$report" || fail "q with the answer: $(grep status <<<"$report")"

# The case against which the first is read: the answer alone leaves the viewer running.
report=$(play --wait 3)
grep -qx "up 1" <<<"$report" || fail "the answer alone: the viewer did not come up"
grep -qx "exited 0" <<<"$report" || fail "the answer alone: the viewer ended by itself"

finish
