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

vexo=$(realpath "${1:-build/vexo}" 2>/dev/null || true)
rounds=${2:-9}
[ -x "$vexo" ] || { echo "no build/vexo: run scripts/dev build first" >&2; exit 1; }
command -v tmux >/dev/null || { echo "needs tmux (scripts/dev installs it)" >&2; exit 1; }
options=("${@:4}")

file=${3:-}
if [ -z "$file" ]; then
    dir=${VEXO_BENCH_DIR:-/tmp/vexo-bench-less}
    mkdir -p "$dir"
    file=$dir/licences-1g.txt
    size=$((1 << 30))
    if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne "$size" ]; then
        echo "Making $file from /usr/share/common-licenses" >&2
        piece=$(mktemp "$dir/licences-once.XXXXXX")
        cat /usr/share/common-licenses/* >"$piece"
        made=$(mktemp "$dir/licences-1g.XXXXXX")
        while [ "$(stat -c %s "$made")" -lt "$size" ]; do cat "$piece" >>"$made"; done
        truncate -s "$size" "$made"
        rm -f "$piece"
        mv "$made" "$file"
    fi
fi
[ -r "$file" ] || { echo "cannot read $file" >&2; exit 1; }

server=vexo-bench-fade-end-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT

now() { date +%s.%N; }
screen() { tmux -L "$server" capture-pane -p -t run "$@"; }
keys() { tmux -L "$server" send-keys -t run "$@"; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }

# Polls the pane (with its colours when asked: -e) until a line of it matches the extended
# regular expression; fails after 120 s. The pane is captured into a variable first.
wait_for() {
    local regex=$1 deadline=$((SECONDS + 120)) shown
    shift
    while :; do
        shown=$(screen "$@")
        grep -E -- "$regex" <<<"$shown" >/dev/null && return 0
        [ $SECONDS -lt $deadline ] || { echo "timed out waiting for /$regex/" >&2; screen >&2; exit 1; }
        sleep 0.002
    done
}

# Until the text rows, colours included, are the same over three looks 0.1 s apart (the status
# row is left out: its colour 6 pulses for as long as the viewer runs).
wait_settled() {
    local before after same=0 deadline=$((SECONDS + 60))
    before=$(screen -e)
    before=$(sed -n 1,24p <<<"$before")
    while [ $same -lt 3 ]; do
        [ $SECONDS -lt $deadline ] || { echo "the pane did not settle" >&2; screen >&2; exit 1; }
        sleep 0.1
        after=$(screen -e)
        after=$(sed -n 1,24p <<<"$after")
        if [ "$after" = "$before" ]; then same=$((same + 1)); else same=0; fi
        before=$after
    done
}

# A session of its own running the viewer on the file; prints when it was started.
start() {
    local t0
    t0=$(now)
    tmux -L "$server" new-session -d -s run -x 80 -y 25 \
        "TERM=xterm-256color COLORTERM=truecolor VEXO_DISPLAY=terminal $(printf '%q ' "$vexo" "$file" "${options[@]}")"
    tmux -L "$server" set-option -t run status off >/dev/null
    echo "$t0"
}

# Esc, and the session gone with the viewer (at most 30 s).
stop() {
    local deadline=$((SECONDS + 30))
    keys Escape
    while tmux -L "$server" has-session -t run 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || { echo "the viewer did not end" >&2; exit 1; }
        sleep 0.01
    done
}

idle_at_end='[^0-9]0*[1-9][0-9]{5,}:[0-9]{3}[^0-9]'
white='38;2;255;255;255m'

during() {
    local t0
    t0=$(start)
    keys C-End
    wait_for "$idle_at_end"
    minus "$(now)" "$t0"
    stop
}

# Prints "fade-in-end end-of-text".
after() {
    local t0 fade t1
    t0=$(start)
    wait_for "$white" -e
    fade=$(minus "$(now)" "$t0")
    wait_settled
    t1=$(now)
    keys C-End
    wait_for "$idle_at_end"
    echo "$fade $(minus "$(now)" "$t1")"
    stop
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
