#!/usr/bin/env bash
# vexo against less in the same run, each in an 80 x 25 tmux pane, on 1 GiB of prose in the page
# cache (the Debian licence texts, repeated): End of Text (vexo Ctrl-End, less G) and a search
# for a word the text does not have (vexo F7, less /). Each is timed from the key that starts it
# to the pane showing it done; grep -c -F and wc -l on the same file are timed beside them.
# Prints the median of the rounds and the ratios less / vexo.
#   bench/vs_less.sh [ROUNDS] [VEXO]   default 3 rounds and build/vexo (scripts/dev build)
# The file is made once into $VEXO_BENCH_DIR (default /tmp/vexo-bench-less) and kept there.
#
# What "done" is on the pane: for vexo, its status line's position field with the colon back in
# place of the busy spinner (after End of Text, at a line number of the file's end; after the
# search, once the spinner has turned and the failure flash is over); for less, its "(END)"
# prompt and its "Pattern not found" message. vexo's times include sliding the search panel out
# (eleven frames, 0.16 s) and the failure beep (0.1 s), as a user meets them.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/pane.sh
. bench/lib/big_text.sh

bench_args 3 "$@"
bench_needs less tmux

licence_text
word=xylophone
big_file_ready "$file" "$word"

server=vexo-vs-less-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT
pane_limit=300
pane_poll=0.002

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

declare -a vexo_end less_end vexo_miss less_miss grep_c wc_l
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds" >&2
    vexo_end+=("$(vexo_to_end "$vexo" "$file")")
    vexo_miss+=("$(vexo_miss "$word" "$vexo" "$file")")
    less_end+=("$(less_to_end 'licences-1g\.txt' "$file")")
    less_miss+=("$(less_miss 'licences-1g\.txt' "$word" "$file")")
    grep_c+=("$(seconds_of grep -c -F "$word" "$file")")
    wc_l+=("$(seconds_of wc -l "$file")")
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
printf '%-28s %8s\n' "grep -c -F $word" "$gc" "wc -l" "$wl"
printf 'vexo against them: End of Text %s x wc -l, the search %s x grep -c -F\n' \
    "$(ratio "$ve" "$wl")" "$(ratio "$vm" "$gc")"
