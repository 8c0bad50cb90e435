#!/usr/bin/env bash
# The keys a less user times, against less in the same run: each program is started from a
# shell in an 80 x 25 tmux pane and timed from the Enter that starts it to its first text on
# the pane, from G to the file's last line on the pane (a file of 400,000 lines), and from q to
# the shell's next prompt. Prints the medians of the rounds and the goal for q: within twice
# less's time and 10 ms.
#   bench/pager_vs_less.sh [ROUNDS] [VEXO]   default 10 rounds and build/vexo
#
# The prompt's time is written by the shell itself (PROMPT_COMMAND), so it is not rounded to a
# poll of the pane; the pane is polled every millisecond for the texts.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/pane.sh

bench_args 10 "$@"
bench_needs less tmux

bench_work pager
for i in $(seq 1 200); do printf 'first-text line %d of the file\n' "$i"; done >"$dir/small.txt"
awk 'BEGIN { print "first-text line 1"; for (i = 2; i < 400000; i++) print "line " i " of the long file"; print "the-very-end" }' >"$dir/long.txt"

prompt_shell LESS= LESSHISTFILE=-

# run PROGRAM FILE [G]: prints "start-to-text [G-to-end] q-to-prompt" in seconds.
run() {
    local program=$1 file=$2 t0 text end=""
    keys "clear" Enter
    sleep 0.2
    t0=$(now)
    keys "$program $file" Enter
    wait_pane '^first-text line '
    text=$(minus "$(now)" "$t0")
    sleep 0.5
    if [ "${3:-}" = G ]; then
        t0=$(now)
        keys G
        wait_pane '^the-very-end'
        end=$(minus "$(now)" "$t0")
        sleep 0.3
    fi
    t0=$(now)
    keys q
    wait_prompt_after "$t0"
    echo "$text $end $(minus "$(last_prompt)" "$t0")"
}

declare -a vt vq lt lq vg lg
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds" >&2
    read -r a c < <(run "$vexo" small.txt)
    vt+=("$a") vq+=("$c")
    read -r a c < <(run less small.txt)
    lt+=("$a") lq+=("$c")
    read -r _ b _ < <(run "$vexo" long.txt G)
    vg+=("$b")
    read -r _ b _ < <(run less long.txt G)
    lg+=("$b")
done

lessq=$(printf '%s\n' "${lq[@]}" | median)
goal=$(awk -v l="$lessq" 'BEGIN { printf "%.3f", 2 * l + 0.010 }')
echo
echo "80 x 25 tmux pane, $rounds rounds, median seconds"
printf '%-30s %8s %8s %8s\n' "" vexo less goal
printf '%-30s %8s %8s\n' "start to first text" "$(printf '%s\n' "${vt[@]}" | median)" \
    "$(printf '%s\n' "${lt[@]}" | median)"
printf '%-30s %8s %8s\n' "G to the last line (400k)" "$(printf '%s\n' "${vg[@]}" | median)" \
    "$(printf '%s\n' "${lg[@]}" | median)"
printf '%-30s %8s %8s %8s\n' "q to the shell's prompt" "$(printf '%s\n' "${vq[@]}" | median)" \
    "$lessq" "$goal"
