#!/usr/bin/env bash
# Every signal whose default action ends the program gives the terminal back first (alternate
# screen left, cursor shown, keypad and autowrap as they were, the shell's modes), sent from
# outside; a file size limit on the printer file (SIGXFSZ) is an error of the printer, not the
# end. And job control holds under a storm of stops and continues: one fg always brings the
# viewer back.
#   tests/e2e/fatal_signals.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=fatal_signals
. "$(dirname "$0")/lib/tmux.sh"

for i in $(seq 1 300); do printf 'line %d of the text\n' "$i"; done >"$work/text.txt"

start_viewer() {
    run_in_pane "$*"
    wait_viewer "$*"
}

tmux_start_shell
# No core files from the signals that would leave one.
keys "ulimit -c 0; clear" Enter

# ---- Sent from outside ------------------------------------------------------------------------

for sig in PIPE XCPU XFSZ ALRM USR1 USR2 VTALRM PROF TRAP SYS IO PWR STKFLT RTMIN RTMAX; do
    start_viewer "$vexo text.txt"
    pid=$(viewer_pid)
    [ -n "$pid" ] || { fail "SIG$sig: no pid of the viewer"; continue; }
    kill -s "$sig" "$pid"
    wait_pid_gone "$pid" || { fail "SIG$sig does not end the viewer"; kill -KILL "$pid"; continue; }
    want=$((128 + $(kill -l "$sig")))
    wait_for "EXIT-STATUS=$want" || fail "SIG$sig: the viewer ends by the signal (status $want)"
    expect_sane "SIG$sig"
done

# ---- SIGXFSZ of the printer ------------------------------------------------------------------

# A printer file past the file size limit: the page is not printed, the viewer goes on.
: >"$work/page.txt"
start_viewer "prlimit --fsize=0 env VEXO_PRINTER=$work/page.txt $vexo text.txt"
# The keys are taken in order: Ctrl-End answered is F11 taken and lived through.
keys F11
keys C-End
wait_last_text "line 300 of the text" || fail "a printer file past the size limit ends the viewer"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after a printer file past the size limit"
expect_sane "a printer file past the size limit"

# ---- Stops and continues, many of them, then one stop and one fg --------------------------------

start_viewer "$vexo text.txt"
pid=$(viewer_pid)
stopped() { [ "$(ps -o state= -p "$pid" | tr -d ' ')" = T ]; }
# Each stop is taken before the continue: the viewer then runs on in the background, where the
# next stop finds it. The pauses after the continues are the storm's rhythm, not waits.
for _ in $(seq 1 10); do
    kill -TSTP "$pid"
    poll stopped || fail "a stop of the storm is not taken"
    kill -CONT "$pid"
    sleep 0.2
done
sleep 0.5
kill -TSTP "$pid"
# The last stop has been taken before the fg (a stop that comes after the fg's continue would
# be a second stop, not the storm's): the viewer is stopped. (A viewer continued in the
# background stops itself when it takes the terminal back; the fg's continue discards a stop
# still pending then.)
poll stopped || fail "the storm ends with the viewer stopped"
wait_for "Stopped" || fail "the shell does not see the viewer stopped"
keys "fg" Enter
wait_flag alternate_on 1 || fail "one fg after the storm does not bring the viewer back"
wait_for "F1" || fail "one fg after the storm: no status line"
keys C-End
wait_last_text "line 300 of the text" || fail "after the storm the viewer does not take keys"
keys Escape
wait_for "EXIT-STATUS=0" || { keys "fg" Enter; wait_for "EXIT-STATUS=0"; }
expect_sane "the storm of stops"

finish
