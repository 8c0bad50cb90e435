#!/usr/bin/env bash
# End of Text pressed while vexo fades in, against the fade-in and End of Text pressed after it:
# in an 80 x 25 tmux pane, on 1 GiB in the page cache. Each round runs both, each in a session
# of its own, the order alternating from round to round, the file read through just before:
#   during  the session starts with the viewer and Ctrl-End is sent at once (it waits in the
#           terminal while the viewer starts and fades in); timed from the start to the pane
#           showing the file's end with the viewer idle;
#   after   the session starts alike; timed from the start to the end of the fade-in on the
#           pane (white, which only its last step reaches), and, once the pane has settled, from
#           Ctrl-End to the file's end on the pane.
# The goal: during no later than the fade-in's end + End of Text. Prints the medians of the
# rounds, and the median of the rounds' margins (fade-in + End of Text - during, each pair from
# one round; at least 0 meets the goal).
#   bench/fade_end_of_text.sh [VEXO [ROUNDS [FILE [OPTION ...]]]]   (bench/run fade_end_of_text)
# Default build/vexo (scripts/dev build), 9 rounds, on the 1 GiB of licence texts that
# bench/vs_less.sh makes (in $VEXO_BENCH_DIR, default /tmp/vexo-bench-less; made here if it is
# not there); another FILE of at least 100,000 lines and the viewer's options may be given:
#   bench/fade_end_of_text.sh build/vexo 9 /tmp/vexo-bench-less/manpages-utf8-1g.txt -utf8
#
# What "idle at the end" is on the pane: the status line's position field at a line number of
# six digits or more with the colon back in place of the busy spinner. The session is gone (the
# viewer ended by Esc, its fade-out included) before the next starts.
set -euo pipefail
cd "$(dirname "$0")/.."

. bench/lib/pane.sh
. bench/lib/big_text.sh

vexo=$(realpath "${1:-build/vexo}" 2>/dev/null || true)
rounds=${2:-9}
[ -x "$vexo" ] || { echo "no build/vexo: run scripts/dev build first" >&2; exit 1; }
bench_needs tmux
options=("${@:4}")

file=${3:-}
[ -n "$file" ] || licence_text
[ -r "$file" ] || { echo "cannot read $file" >&2; exit 1; }

server=vexo-bench-fade-end-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT
pane_limit=120
pane_poll=0.002
session_env="TERM=xterm-256color COLORTERM=truecolor VEXO_DISPLAY=terminal "

# A session of its own running the viewer on the file, not waited for; prints when it was
# started.
start_viewer() {
    local t0
    t0=$(now)
    open_session "$(printf '%q ' "$vexo" "$file" "${options[@]}")"
    echo "$t0"
}

white='38;2;255;255;255m'

during() {
    local t0
    t0=$(start_viewer)
    keys C-End
    wait_pane "$idle_at_end"
    minus "$(now)" "$t0"
    stop Escape
}

# Prints "fade-in-end end-of-text".
after() {
    local t0 fade t1
    t0=$(start_viewer)
    wait_pane "$white" -e
    fade=$(minus "$(now)" "$t0")
    wait_settled
    t1=$(now)
    keys C-End
    wait_pane "$idle_at_end"
    echo "$fade $(minus "$(now)" "$t1")"
    stop Escape
}

# The server stays up between the sessions: it is not started anew in any timing.
tmux -L "$server" -f /dev/null new-session -d -s keep -x 80 -y 25 "sleep 100000"

declare -a td tf te margin
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds" >&2
    cat "$file" >/dev/null
    if [ $((round % 2)) -eq 1 ]; then
        d=$(during)
        fe=$(after)
    else
        fe=$(after)
        cat "$file" >/dev/null
        d=$(during)
    fi
    read -r f e <<<"$fe"
    td+=("$d") tf+=("$f") te+=("$e")
    margin+=("$(awk -v f="$f" -v e="$e" -v d="$d" 'BEGIN { printf "%.3f", f + e - d }')")
    echo "  during $d, fade-in $f + End of Text $e" >&2
done

m() { printf '%s\n' "$@" | median; }
echo
echo "End of Text while vexo fades in: $file ${options[*]}, median of $rounds rounds, seconds"
printf '%-44s %8s\n' "Ctrl-End at the start, start to the end" "$(m "${td[@]}")"
printf '%-44s %8s\n' "start to the end of the fade-in" "$(m "${tf[@]}")"
printf '%-44s %8s\n' "Ctrl-End after the fade-in, to the end" "$(m "${te[@]}")"
printf '%-44s %8s   (goal: at least 0)\n' "margin: fade-in + End of Text - during" "$(m "${margin[@]}")"
