#!/usr/bin/env bash
# vexo on UTF-8 text against less and most in the same run, each in an 80 x 25 tmux pane, and
# against wc -l and grep -c -F on the same file: 1 GiB of the translated manual pages (their
# roff sources, German, French, Japanese, Russian ... as installed under /usr/share/man/*/,
# repeated), in the page cache. Times End of Text (vexo Ctrl-End, less G, most B) and a search
# for a word the text does not have (vexo F7, less /, most /), each from the key that starts it
# to the pane showing it done. Prints the medians of the rounds and the ratios. (End of Text
# pressed while vexo fades in: bench/fade_end_of_text.sh, which pairs it with the fade-in and
# End of Text after it in each round.)
#   bench/vs_less_utf8.sh [ROUNDS] [VEXO]   default 3 rounds and build/vexo (scripts/dev build)
# The file is made once into $VEXO_BENCH_DIR (default /tmp/vexo-bench-less) and kept there.
# With fewer than a hundred translated pages installed, the script installs manpages-de,
# manpages-fr, manpages-ja and manpages-ru first (as root; otherwise it says what is missing).
#
# What "done" is on the pane: for vexo, its status line's position field with the colon back in
# place of the busy spinner; for less, "(END)" and "Pattern not found"; for most, "100%" and
# "Search failed". vexo's search includes sliding the panel out and the failure beep. most's
# search, which maps the whole file first and takes it many times longer, is timed in the first
# round only.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/pane.sh
. bench/lib/big_text.sh

bench_args 3 "$@"
bench_needs less most tmux

pages() { find /usr/share/man -mindepth 3 -path '/usr/share/man/man*' -prune -o -name '*.gz' -print; }
if [ "$(pages | wc -l)" -lt 100 ]; then
    wanted=(manpages-de manpages-fr manpages-ja manpages-ru)
    if [ "$(id -u)" -ne 0 ]; then
        echo "few translated manual pages: install ${wanted[*]}" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${wanted[@]}" >&2
fi

dir=${VEXO_BENCH_DIR:-/tmp/vexo-bench-less}
mkdir -p "$dir"
file=$dir/manpages-utf8-1g.txt
word=xylophone
if big_file_wanted "$file"; then
    echo "Making $file from the translated manual pages" >&2
    piece=$dir/manpages-once.txt
    : >"$piece"
    # Only pages that are UTF-8 throughout.
    while IFS= read -r page; do
        if zcat "$page" 2>/dev/null | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
            zcat "$page" >>"$piece"
        fi
    done < <(pages | sort)
    repeat_to_size "$piece" "$file"
fi
big_file_ready "$file" "$word"

server=vexo-vs-less-utf8-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT
pane_limit=300
pane_poll=0.002
session_env="TERM=xterm-256color "

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -a vexo_end vexo_miss less_end less_miss most_end most_miss grep_c wc_l
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds" >&2

    vexo_end+=("$(vexo_to_end "$vexo" "$file" -utf8)")

    vexo_miss+=("$(vexo_miss "$word" "$vexo" "$file" -utf8)")
    less_end+=("$(less_to_end 'manpages-utf8-1g\.txt' "$file")")
    less_miss+=("$(less_miss 'manpages-utf8-1g\.txt' "$word" "$file")")

    start 'MOST: .*manpages-utf8-1g' most "$file"
    t0=$(now)
    keys B
    most_end+=("$(since "$t0" '100%')")
    stop Q

    # most maps the whole file for a search, which takes it far longer: once.
    if [ "$round" -eq 1 ]; then
        start 'MOST: .*manpages-utf8-1g' most "$file"
        keys /
        sleep 0.2
        keys -l "$word"
        wait_pane "$word"
        t0=$(now)
        keys Enter
        pane_limit=1800
        most_miss+=("$(since "$t0" 'Search failed')")
        pane_limit=300
        stop Q
    fi

    grep_c+=("$(seconds_of grep -c -F "$word" "$file")")
    wc_l+=("$(seconds_of wc -l "$file")")
done

m() { printf '%s\n' "$@" | median; }
ve=$(m "${vexo_end[@]}") vm=$(m "${vexo_miss[@]}")
le=$(m "${less_end[@]}") lm=$(m "${less_miss[@]}")
me=$(m "${most_end[@]}") mm=$(m "${most_miss[@]}")
gc=$(m "${grep_c[@]}") wl=$(m "${wc_l[@]}")
echo
echo "1 GiB of UTF-8 ($file), median of $rounds, seconds"
printf '%-30s %8s %8s %8s\n' "" vexo less most
printf '%-30s %8s %8s %8s\n' "End of Text (Ctrl-End, G, B)" "$ve" "$le" "$me"
printf '%-30s %8s %8s %8s\n' "missing word (F7, /, /)" "$vm" "$lm" "$mm"
printf '%-30s %8s\n' "grep -c -F $word" "$gc" "wc -l" "$wl"
printf 'vexo: End of Text %s x wc -l (goal 1.5), the miss %s x grep -c -F (goal 1.2), most %s x vexo\n' \
    "$(ratio "$ve" "$wl")" "$(ratio "$vm" "$gc")" "$(ratio "$mm" "$vm")"
