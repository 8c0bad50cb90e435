#!/usr/bin/env bash
# vexo against less in the same run, each in an 80 x 25 tmux pane, on 1 GiB of prose in the page
# cache (the Debian licence texts, repeated): End of Text (vexo Ctrl-End, less G) and a search
# for a word the text does not have (vexo F7, less /). Each is timed from the key that starts it
# to the pane showing it done; grep -c and wc -l on the same file are timed beside them. Prints
# the median of the rounds and the ratios less / vexo.
#   bench/vs_less.sh [ROUNDS]       default 3; uses build/vexo (scripts/dev build)
# The file is made once into $VEXO_BENCH_DIR (default /tmp/vexo-bench-less) and kept there.
#
# What "done" is on the pane: for vexo, its status line's position field with the colon back in
# place of the busy spinner (after End of Text, at a line number of the file's end; after the
# search, once the spinner has turned and the failure flash is over); for less, its "(END)"
# prompt and its "Pattern not found" message. vexo's times include sliding the search panel out
# (eleven frames, 0.16 s) and the failure beep (0.1 s), as a user meets them.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-3}
vexo=$(realpath build/vexo 2>/dev/null || true)
[ -x "$vexo" ] || { echo "no build/vexo: run scripts/dev build first" >&2; exit 1; }
command -v less >/dev/null && command -v tmux >/dev/null ||
    { echo "needs less and tmux (scripts/dev installs them)" >&2; exit 1; }

dir=${VEXO_BENCH_DIR:-/tmp/vexo-bench-less}
mkdir -p "$dir"
file=$dir/licences-1g.txt
word=xylophone
size=$((1 << 30))
if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne "$size" ]; then
    echo "Making $file from /usr/share/common-licenses" >&2
    piece=$dir/licences-once.txt
    cat /usr/share/common-licenses/* >"$piece"
    : >"$file"
    while [ "$(stat -c %s "$file")" -lt "$size" ]; do cat "$piece" >>"$file"; done
    truncate -s "$size" "$file"
    rm -f "$piece"
fi
if grep -qi "$word" "$file"; then echo "the text has '$word' in it" >&2; exit 1; fi
cat "$file" >/dev/null  # into the page cache: the figures are for a cached file

server=vexo-vs-less-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT

now() { date +%s.%N; }
screen() { tmux -L "$server" capture-pane -p -t run "$@"; }
keys() { tmux -L "$server" send-keys -t run "$@"; }

# Polls the pane until a line of it matches the extended regular expression; fails after
# 300 s.
wait_for() {
    local regex=$1 deadline=$((SECONDS + 300))
    until screen | grep -E -- "$regex" >/dev/null; do
        [ $SECONDS -lt $deadline ] || { echo "timed out waiting for /$regex/" >&2; screen >&2; exit 1; }
        sleep 0.002
    done
}

# Until the text rows, colours included, are the same over three looks 0.1 s apart: vexo's
# fade-in is over (the status row is left out: its colour 6 pulses for as long as vexo runs).
wait_settled() {
    local before after same=0 deadline=$((SECONDS + 60))
    before=$(screen -e | sed -n 1,24p)
    while [ $same -lt 3 ]; do
        [ $SECONDS -lt $deadline ] || { echo "the pane did not settle" >&2; screen >&2; exit 1; }
        sleep 0.1
        after=$(screen -e | sed -n 1,24p)
        if [ "$after" = "$before" ]; then same=$((same + 1)); else same=0; fi
        before=$after
    done
}

# start READY COMMAND...: a fresh session running the command, once its first screen is up.
start() {
    local ready=$1
    shift
    tmux -L "$server" kill-session -t run 2>/dev/null || true
    tmux -L "$server" new-session -d -s run -x 80 -y 25 "$*"
    tmux -L "$server" set-option -t run status off >/dev/null
    wait_for "$ready"
    wait_settled
}

# stop KEY: the key that ends the program, and the session's end with it (at most 30 s).
stop() {
    local deadline=$((SECONDS + 30))
    keys "$1"
    while tmux -L "$server" has-session -t run 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        sleep 0.01
    done
    tmux -L "$server" kill-session -t run 2>/dev/null || true
}

# Seconds from now to the pane matching each regex in turn.
since() {
    local t0=$1
    shift
    local regex
    for regex in "$@"; do wait_for "$regex"; done
    minus "$(now)" "$t0"
}

minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }

# The position field of vexo's status line: a line number and a column, and between them the
# colon, or the busy spinner while the viewer is busy.
idle_at_end='[^0-9]0*[1-9][0-9]{5,}:[0-9]{3}[^0-9]'
busy='[^0-9][0-9]{6,}[^0-9:][0-9]{3}[^0-9]'
idle='[^0-9][0-9]{6,}:[0-9]{3}[^0-9]'

declare -a vexo_end less_end vexo_miss less_miss grep_c wc_l
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds" >&2

    start 'F1.Help' "$vexo" "$file"
    t0=$(now)
    keys C-End
    vexo_end+=("$(since "$t0" "$idle_at_end")")
    stop Escape

    start 'F1.Help' "$vexo" "$file"
    keys F7
    wait_for 'search for:'
    keys -l "$word"
    wait_for "$word"
    t0=$(now)
    keys Enter
    vexo_miss+=("$(since "$t0" "$busy" "$idle")")
    stop Escape

    start 'licences-1g\.txt' less "$file"
    t0=$(now)
    keys G
    less_end+=("$(since "$t0" '\(END\)')")
    stop q

    start 'licences-1g\.txt' less "$file"
    keys -l "/$word"
    wait_for "/$word"
    t0=$(now)
    keys Enter
    less_miss+=("$(since "$t0" 'Pattern not found')")
    stop q

    t0=$(now)
    grep -c "$word" "$file" >/dev/null || true
    grep_c+=("$(minus "$(now)" "$t0")")
    t0=$(now)
    wc -l "$file" >/dev/null
    wc_l+=("$(minus "$(now)" "$t0")")
done

ve=$(printf '%s\n' "${vexo_end[@]}" | median)
le=$(printf '%s\n' "${less_end[@]}" | median)
vm=$(printf '%s\n' "${vexo_miss[@]}" | median)
lm=$(printf '%s\n' "${less_miss[@]}" | median)
gc=$(printf '%s\n' "${grep_c[@]}" | median)
wl=$(printf '%s\n' "${wc_l[@]}" | median)
echo
echo "1 GiB ($file), median of $rounds, seconds"
printf '%-28s %8s %8s %12s\n' "" vexo less "less / vexo"
printf '%-28s %8s %8s %11sx\n' "End of Text (Ctrl-End, G)" "$ve" "$le" "$(ratio "$le" "$ve")"
printf '%-28s %8s %8s %11sx\n' "missing word (F7, /)" "$vm" "$lm" "$(ratio "$lm" "$vm")"
printf '%-28s %8s\n' "grep -c $word" "$gc" "wc -l" "$wl"
printf 'vexo against them: End of Text %s x wc -l, the search %s x grep -c\n' \
    "$(ratio "$ve" "$wl")" "$(ratio "$vm" "$gc")"
