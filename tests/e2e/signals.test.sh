#!/usr/bin/env bash
# Every way out of the viewer gives the terminal back and leaves nothing of the copy that pipe
# mode makes of standard input (it never has a name): Esc, a fatal error, and the signals INT, TERM, HUP, QUIT, SEGV,
# BUS and ABRT sent from outside. Each run pipes text into vexo -pipe in an 80 x 25 tmux pane,
# with a TMPDIR of its own, and checks the pane's terminal modes and the TMPDIR afterwards.
#   tests/e2e/signals.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=signals
. "$(dirname "$0")/badfiles_lib.sh"

temp_files() { find "$work/tmp" -mindepth 1 2>/dev/null; }

# Starts seq | vexo -pipe in the pane, with extra environment settings before the program.
start_pipe() {
    rm -f "$work/pid"
    rm -rf "$work/tmp"
    mkdir "$work/tmp"
    keys "clear; seq 1 5000 | sh -c 'echo \$\$ > $work/pid; exec env $1 $vexo -pipe'; echo EXIT-STATUS=\$?" Enter
}

tmux_start_shell
# No core files from the signals that would leave one.
keys "ulimit -c 0; clear" Enter

# ---- Esc ------------------------------------------------------------------------------------

start_pipe ""
wait_viewer "pipe mode"
holds_nameless_copy "$(viewer_pid)" || fail "no nameless copy of standard input while viewing"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc ends the viewer with exit code 0"
expect_sane "Esc"
[ -z "$(temp_files)" ] || fail "Esc: the temporary copy is left: $(temp_files)"

# ---- A fatal error: too little memory for the file's blocks ------------------------------------

start_pipe "VEXO_FARHEAP=40k"
wait_for "EXIT-STATUS=1" || fail "a fatal error ends the viewer with exit code 1"
pane | grep -F "vexo: TFileMem" >/dev/null || fail "the fatal error is shown in the terminal"
expect_sane "fatal error"
[ -z "$(temp_files)" ] || fail "fatal error: the temporary copy is left: $(temp_files)"

# ---- Signals from outside ---------------------------------------------------------------------

for sig in INT TERM HUP QUIT SEGV BUS ABRT; do
    start_pipe ""
    wait_viewer "pipe mode before SIG$sig"
    pid=$(viewer_pid)
    [ -n "$pid" ] || { fail "SIG$sig: no pid of the viewer"; continue; }
    holds_nameless_copy "$pid" || fail "SIG$sig: no nameless copy while viewing"
    kill -"$sig" "$pid"
    wait_pid_gone "$pid" || { fail "SIG$sig does not end the viewer"; kill -KILL "$pid"; continue; }
    # The shell reports death by a signal as 128 + its number; after SIGINT bash drops the
    # rest of the command line instead.
    if [ "$sig" != INT ]; then
        want=$((128 + $(kill -l "$sig")))
        wait_for "EXIT-STATUS=$want" || fail "SIG$sig: the viewer ends by the signal (status $want)"
    fi
    expect_sane "SIG$sig"
    [ -z "$(temp_files)" ] || fail "SIG$sig: the temporary copy is left: $(temp_files)"
done

finish
