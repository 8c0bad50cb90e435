#!/usr/bin/env bash
# Nothing of the viewer is left behind in real terminals under Xvfb that show pictures (kitty,
# xterm as a VT340, mlterm, Konsole). Nothing of the terminal's answers reaches the program after the viewer:
# it is left with q, with Esc and with Ctrl-Z (then fg and q), five times each, at once after
# its start and while the auto-scroll keeps pictures on their way, and twice each by a signal
# that ends it; right after the viewer has gone (or stopped), the shell's prompt command reads
# the terminal's input without flushing it, and it must be empty. No shared-memory object of
# the viewer's is left when kitty is killed while pictures are on their way, whether the
# hang-up ends the viewer or it ignores the hang-up and finds the terminal gone.
#   tests/e2e/leftovers.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
name=leftovers
. "$(dirname "$0")/lib/tmux.sh"
. "$(dirname "$0")/lib/xvfb.sh"
. "$(dirname "$0")/lib/xshell.sh"
start_x_terminals kitty xterm

c++ -std=c++20 -O2 "$root/tests/e2e/tty_left.cpp" -o "$work/tty_left"
# Every prompt first records what the terminal's input holds.
prompt_more="$work/tty_left prompt $work/left"

for i in $(seq 1 3000); do echo "line $i of a text that the auto-scroll runs through"; done >"$work/text.txt"
cd "$work"

# The record of the last prompt: what the next program could have read.
last_left() { tail -1 "$work/left" | sed 's/^prompt: //'; }
# A picture sent since the log had LINES lines (the viewer draws again).
sent_since() {
    tail -n +"$(($1 + 1))" "$work/log" | grep "pictures: [1-9]" >/dev/null
}

# quits KIND HOW N: the viewer left N times by HOW (q, Escape, ctrl+z, or a signal SIGNAME from
# outside), the first at once, the others during the auto-scroll; after each, the input the shell would read is checked.
quits() {
    local kind=$1 how=$2 n=$3 i lines failed=$failures
    for i in $(seq 1 "$n"); do
        view text.txt
        if [ "$i" -gt 1 ]; then
            # The auto-scroll at full speed: pictures one after the other.
            lines=$(wc -l <"$work/log")
            press KP_Multiply KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add
            poll sent_since "$lines" || fail "$kind: pictures are sent during the auto-scroll"
        fi
        case $how in
            SIG*) kill -s "${how#SIG}" "$(pgrep -x vexo -P "$(pgrep -x bash -P "$terminal")")" ;;
            *) press "$how" ;;
        esac
        poll more_prompts "$before" || fail_now "$kind: $how gives the shell back"
        [ -z "$(last_left)" ] ||
            fail "$kind: after $how (run $i) the next program reads: $(last_left)"
        if [ "$how" = ctrl+z ]; then
            lines=$(wc -l <"$work/log")
            before=$(prompts)
            type_line fg
            # Back and drawing again; then q.
            poll sent_since "$lines" || fail "$kind: the viewer draws again after fg"
            press q
            poll more_prompts "$before" || fail_now "$kind: q ends the viewer after fg"
            [ -z "$(last_left)" ] ||
                fail "$kind: after Ctrl-Z, fg and q (run $i) the next program reads: $(last_left)"
        fi
    done
    if [ "$failures" -eq "$failed" ]; then
        echo "$kind: $how, $n times: nothing left for the next program" >&2
    fi
}

check_terminal() {
    local kind=$1
    for how in q Escape ctrl+z; do quits "$kind" "$how" 5; done
    for how in SIGTERM SIGINT SIGHUP; do quits "$kind" "$how" 2; done
    local shows
    shows=$(grep -m 1 " shows " "$work/log" || true)
    [[ "$shows" == *" shows $kind"* ]] || fail "$kind is chosen ($shows)"
}

start_kitty
check_terminal kitty
stop_terminal

# kill_mid_stream HOW: kitty killed during the auto-scroll; the viewer started as HOW says.
kill_mid_stream() {
    local how=$1 lines pid left
    start_kitty
    rm -f "$work/log"
    if [ "$how" = "ignoring the hang-up" ]; then
        type_line "clear; (trap '' HUP; exec $work/v text.txt)"
    else
        type_line "clear; $work/v text.txt"
    fi
    poll grep -qs " shows kitty.*through shared memory" "$work/log" ||
        fail_now "kitty, $how: the viewer shows pictures through shared memory: $(cat "$work/log")"
    pid=$(pgrep -x vexo -P "$(pgrep -x bash -P "$terminal")")
    lines=$(wc -l <"$work/log")
    press KP_Multiply KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add KP_Add
    poll sent_since "$lines" || fail "kitty, $how: pictures are sent during the auto-scroll"
    kill -KILL "$terminal"
    wait "$terminal" 2>/dev/null || true
    poll not_running "$pid" || fail_now "kitty, $how: the viewer ends when kitty is gone"
    left=$(ls /dev/shm | grep "^vexo-$pid-" || true)
    if [ -z "$left" ]; then
        echo "kitty killed mid-stream, $how: nothing left in /dev/shm" >&2
    else
        fail "kitty, $how: the viewer's objects are left in /dev/shm: $left"
    fi
}
not_running() { ! kill -0 "$1" 2>/dev/null; }
kill_mid_stream "the hang-up ending the viewer"
kill_mid_stream "ignoring the hang-up"

start_xterm_vt340
check_terminal sixel
stop_terminal

# mlterm answered every Esc three times over; Konsole answers as kitty does.
for tool in mlterm konsole; do
    command -v "$tool" >/dev/null || fail_now "$tool is not installed (scripts/dev installs it)"
done
# mlterm is at times slower to answer, just started, than the start waits: sixel asked for.
printf '#!/bin/sh\nVEXO_TERMINAL=sixel exec %s "$@"\n' "$work/v" >"$work/v-sixel"
chmod +x "$work/v-sixel"
runner=v-sixel
start_mlterm
check_terminal sixel
stop_terminal
runner=v
start_konsole
check_terminal kitty
stop_terminal

finish
