#!/usr/bin/env bash
# Input that never ends, in the real program in an 80 x 25 tmux pane: `yes | vexo -pipe` left on
# page 1 holds no more than the read-ahead in its copy, End of Text reads on with the busy cell
# turning until a key stops it, and a search reads on to a line far past the read-ahead. The
# copy's size is read from the viewer's own descriptor on it (/proc/PID/fd).
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=pipe_on_demand
. "$(dirname "$0")/lib/tmux.sh"

readahead=$((64 << 20))
# What the copy may hold beyond the read-ahead: the lines reached on page 1 (a block's piece)
# and one read of the copy.
slack=$((1 << 20))

status_row() { row 25; }
status_matches() { status_row | grep -E -- "$1" >/dev/null; }

# The size of the viewer's copy: the descriptor on a file of the private TMPDIR that has no name.
copy_size() {
    local pid fd
    pid=$(viewer_pid)
    for fd in /proc/"$pid"/fd/*; do
        case $(readlink "$fd" 2>/dev/null) in
            "$work/tmp/"*" (deleted)")
                stat -L -c %s "$fd" 2>/dev/null
                return 0
                ;;
        esac
    done
    return 1
}
copy_above() { local n; n=$(copy_size) && [ "$n" -gt "$1" ]; }
# The copy holds the same over a second.
copy_still() {
    local a b
    a=$(copy_size) || return 1
    sleep 1
    b=$(copy_size) || return 1
    [ "$a" = "$b" ]
}

run_piped() {
    rm -f "$work/pid"
    keys clear Enter
    poll pane_lacks "EXIT-STATUS=" || fail "the pane was not cleared"
    keys "clear; $1 | sh -c 'echo \$\$ > $work/pid; exec $vexo -pipe'; echo EXIT-STATUS=\$?" Enter
}

tmux_start_shell

# ---- Page 1: the copy runs ahead by the read-ahead and waits there -----------------------------

run_piped yes
wait_viewer "yes"
pane_has "y" || fail "the text of yes is not shown"
poll copy_above $((readahead - 1)) || fail "the copy does not reach the read-ahead: $(copy_size)"
# Ten seconds on page 1, looked at twice a second: never more than the read-ahead.
most=0
for _ in $(seq 1 20); do
    n=$(copy_size) || { fail "no copy to measure"; break; }
    [ "$n" -gt "$most" ] && most=$n
    sleep 0.5
done
[ "$most" -le $((readahead + slack)) ] ||
    fail "page 1 for 10 s: the copy holds $most bytes, more than the read-ahead of $readahead"
poll status_matches '\[000004:000\]' || fail "the busy cell still turns while the copy waits for the user: $(status_row)"

# ---- End of Text reads on; a key stops it -------------------------------------------------------

keys C-End
poll copy_above $((4 * readahead)) || fail "End of Text does not read on: $(copy_size)"
keys Down
poll_long copy_still || fail "a key does not stop the reading on: $(copy_size)"
stopped=$(copy_size)
poll_long status_matches '\[[0-9]{6,}:000\]' || fail "End of Text does not show the end reached: $(status_row)"
copy_still || fail "the copy goes on after End of Text was stopped"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after End of Text"
[ "$stopped" -gt $((4 * readahead)) ] || fail "End of Text read only $stopped bytes"

# ---- End of Text on a pipe that pauses: the end so far shows, the busy cell turns, a key is served

run_piped "{ seq -f 'open %g' 1 100; sleep 60; }"
wait_viewer "a pipe that pauses"
pid=$(viewer_pid)
group=$(ps -o pgid= -p "$pid" | tr -d ' ')
keys C-End
wait_for "open 100" || fail "End of Text does not show the end read so far"
poll status_matches '\[[0-9]{6}[|/\\-]000\]' || fail "no busy cell while End of Text reads on: $(status_row)"
keys Escape
wait_pid_gone "$pid" || fail "Esc is not served while End of Text reads on"
# The shell waits for the sleeping writer too.
[ -n "$group" ] && kill -TERM -- "-$group" 2>/dev/null
wait_exit || fail "the pipeline that pauses did not end"

# ---- A search reads on to a line far past the read-ahead --------------------------------------

run_piped "{ yes | head -c $((3 * readahead)); echo the needle; yes; }"
wait_viewer "a needle in yes"
keys F7
wait_for "search for:" || fail "F7 opens the search panel"
keys -l "needle"
keys Enter
poll_long pane_has "the needle" || fail "the search does not read on to the needle: $(status_row)"
poll_long status_matches "\[$(printf '%06d' $((3 * readahead / 2 + 1))):000\]" ||
    fail "the needle is not on line $((3 * readahead / 2 + 1)): $(status_row)"
poll_long copy_still || fail "the copy does not stop after the search"
n=$(copy_size)
# While the search reads on, the copy runs a read-ahead past what the search has taken in,
# which is at most a read-ahead before the needle.
[ "$n" -le $((3 * readahead + 2 * readahead + 2 * slack)) ] ||
    fail "after the search the copy holds $n bytes, more than two read-aheads past the needle"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after the search"

finish
