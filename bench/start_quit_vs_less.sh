#!/usr/bin/env bash
# How quickly vexo comes up and goes away in a terminal, against less in the same run: each is
# started from a shell in an 80 x 25 tmux pane on the same small file, and timed from the Enter
# that starts it to its first text on the pane, and from the key that ends it (vexo Esc and q,
# less q) to the shell's next prompt. Prints the median of the rounds with the targets: the
# viewer's own fade-in and fade-out (22 frames each, 314 ms) plus 50 ms; for q, which quits
# without the fade-out, twice less's time and 10 ms (bench/pager_vs_less.sh times G too); and
# the ratio of the first text to less's (goal: at most 2). Then a listing alone, `vexo -?`
# against `less --version` (exec to exit, the best of 20 runs in each of the rounds; goal: at
# most 3 times less).
#   bench/start_quit_vs_less.sh [ROUNDS [VEXO]]   default 10 rounds of build/vexo (scripts/dev
#                                                 build); VEXO times another build of it
#
# "First text" is the pane showing the file's first line; for vexo also the end of its fade-in,
# the pane showing white (255 255 255, in the status line), which only the fade-in's last step
# reaches. The prompt's time is
# written by the shell itself (PROMPT_COMMAND), so it is not rounded to a poll of the pane.
# vexo's Esc includes the wait that tells the Esc key from the start of a key sequence.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/pane.sh

bench_args 10 "$@"
bench_needs less tmux

bench_work start
for i in $(seq 1 200); do printf 'first-text line %d of the file\n' "$i"; done >"$dir/text.txt"

prompt_shell

# run COMMAND QUITKEY: prints "start-to-text [start-to-faded-in] quit-to-prompt" in seconds.
run() {
    local command=$1 quit=$2 t0 text whole=""
    t0=$(now)
    keys "clear" Enter
    wait_prompt_after "$t0"
    t0=$(now)
    keys "$command" Enter
    wait_pane '^first-text line 2 '
    text=$(minus "$(now)" "$t0")
    if [[ $command == *vexo* ]]; then
        wait_pane '38;2;255;255;255m' -e
        whole=$(minus "$(now)" "$t0")
    fi
    sleep 0.5
    t0=$(now)
    keys "$quit"
    wait_prompt_after "$t0"
    echo "$text $whole $(minus "$(last_prompt)" "$t0")"
}

declare -a vt vw ve vq lt lq
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds" >&2
    read -r a b c < <(run "$vexo text.txt" Escape)
    vt+=("$a") vw+=("$b") ve+=("$c")
    read -r a b c < <(run "$vexo text.txt" q)
    vt+=("$a") vw+=("$b") vq+=("$c")
    read -r a c < <(run "less text.txt" q)
    lt+=("$a") lq+=("$c")
done

# A listing: exec to exit, each command's fastest of 20 runs per round, alternating.
best_of() {
    local best=9 t0 t i
    for i in $(seq 1 20); do
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1 </dev/null
        t=$(date +%s%N)
        best=$(awk -v b="$best" -v d="$(( t - t0 ))" 'BEGIN { d /= 1e9; printf "%.6f", d < b ? d : b }')
    done
    echo "$best"
}
declare -a hv hl
for round in $(seq 1 "$rounds"); do
    hv+=("$(best_of "$vexo" '-?')")
    hl+=("$(best_of less --version)")
done

fade=$(awk 'BEGIN { printf "%.3f", 22 / 70.086 }')
target=$(awk -v f="$fade" 'BEGIN { printf "%.3f", f + 0.050 }')
echo
echo "80 x 25 tmux pane, $rounds rounds, median seconds (vexo's fade-in and fade-out: $fade each)"
printf '%-36s %8s %8s %8s\n' "" vexo less target
printf '%-36s %8s %8s\n' "start to first text" "$(printf '%s\n' "${vt[@]}" | median)" \
    "$(printf '%s\n' "${lt[@]}" | median)"
printf '%-36s %8s %8s %8s\n' "start to the end of the fade-in" \
    "$(printf '%s\n' "${vw[@]}" | median)" "" "$target"
printf '%-36s %8s %8s %8s\n' "Esc to prompt (fade-out)" "$(printf '%s\n' "${ve[@]}" | median)" "" "$target"
lessq=$(printf '%s\n' "${lq[@]}" | median)
printf '%-36s %8s %8s %8s\n' "q to prompt (at once)" "$(printf '%s\n' "${vq[@]}" | median)" \
    "$lessq" "$(awk -v l="$lessq" 'BEGIN { printf "%.3f", 2 * l + 0.010 }')"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
tv=$(printf '%s\n' "${vt[@]}" | median)
tl=$(printf '%s\n' "${lt[@]}" | median)
printf '%-36s %8s %8s %8s\n' "first text, vexo / less" "$(ratio "$tv" "$tl")" "" "2"
echo
echo "a listing alone, exec to exit: median of the rounds' fastest runs, milliseconds"
mv=$(printf '%s\n' "${hv[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
ml=$(printf '%s\n' "${hl[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
printf '%-36s %8s %8s %8s\n' "" "vexo -?" "less" "goal"
printf '%-36s %8s %8s %8s\n' "exec to exit (ms)" "$(awk -v v="$mv" 'BEGIN { printf "%.2f", v * 1000 }')" \
    "$(awk -v v="$ml" 'BEGIN { printf "%.2f", v * 1000 }')" ""
printf '%-36s %8s %8s %8s\n' "vexo -? / less --version" "$(ratio "$mv" "$ml")" "" "3"
