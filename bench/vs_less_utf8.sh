#!/usr/bin/env bash
# vexo on UTF-8 text against less and most in the same run, each in an 80 x 25 tmux pane, and
# against wc -l and grep -c -F on the same file: 1 GiB of the translated manual pages (their
# roff sources, German, French, Japanese, Russian ... as installed under /usr/share/man/*/,
# repeated), in the page cache. Times End of Text (vexo Ctrl-End, less G, most B) and a search
# for a word the text does not have (vexo F7, less /, most /), each from the key that starts it
# to the pane showing it done, and vexo's End of Text pressed as soon as it starts, while it
# fades in, from its start to the end on the pane (against the fade-in plus End of Text after
# it). Prints the medians of the rounds and the ratios.
#   bench/vs_less_utf8.sh [ROUNDS]   default 3; uses build/vexo (scripts/dev build)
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

rounds=${1:-3}
vexo=$(realpath build/vexo 2>/dev/null || true)
[ -x "$vexo" ] || { echo "no build/vexo: run scripts/dev build first" >&2; exit 1; }
for tool in less most tmux; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/dev installs it)" >&2; exit 1; }
done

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
size=$((1 << 30))
if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne "$size" ]; then
    echo "Making $file from the translated manual pages" >&2
    piece=$dir/manpages-once.txt
    : >"$piece"
    # Only pages that are UTF-8 throughout.
    while IFS= read -r page; do
        if zcat "$page" 2>/dev/null | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
            zcat "$page" >>"$piece"
        fi
    done < <(pages | sort)
    : >"$file"
    while [ "$(stat -c %s "$file")" -lt "$size" ]; do cat "$piece" >>"$file"; done
    truncate -s "$size" "$file"
    rm -f "$piece"
fi
if grep -qiF "$word" "$file"; then echo "the text has '$word' in it" >&2; exit 1; fi
cat "$file" >/dev/null  # into the page cache: the figures are for a cached file

server=vexo-vs-less-utf8-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT

now() { date +%s.%N; }
screen() { tmux -L "$server" capture-pane -p -t run; }
keys() { tmux -L "$server" send-keys -t run "$@"; }

# Polls the pane until a line of it matches the extended regular expression; fails after
# $limit seconds (300 unless set). The pane is captured into a variable first: grep may stop
# reading early.
limit=300
wait_for() {
    local regex=$1 deadline=$((SECONDS + limit)) shown
    while :; do
        shown=$(screen)
        grep -qE -- "$regex" <<<"$shown" && return 0
        [ $SECONDS -lt $deadline ] || { echo "timed out waiting for /$regex/" >&2; screen >&2; exit 1; }
        sleep 0.002
    done
}

# start READY COMMAND...: a fresh session running the command, once its first screen is up.
start() {
    local ready=$1
    shift
    tmux -L "$server" kill-session -t run 2>/dev/null || true
    tmux -L "$server" new-session -d -s run -x 80 -y 25 "TERM=xterm-256color $*"
    tmux -L "$server" set-option -t run status off >/dev/null
    wait_for "$ready"
    sleep 0.5  # vexo's fade-in and the others' first screens have settled
}

stop() {
    keys "$1"
    sleep 0.3
    tmux -L "$server" kill-session -t run 2>/dev/null || true
}

# Seconds from t0 to the pane matching each regex in turn.
since() {
    local t0=$1
    shift
    local regex
    for regex in "$@"; do wait_for "$regex"; done
    minus "$(now)" "$t0"
}

minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }

# The position field of vexo's status line: a line number and a column, and between them the
# colon, or the busy spinner while the viewer is busy.
idle_at_end='[^0-9]0*[1-9][0-9]{5,}:[0-9]{3}[^0-9]'
busy='[^0-9][0-9]{6,}[^0-9:][0-9]{3}[^0-9]'
idle='[^0-9][0-9]{6,}:[0-9]{3}[^0-9]'

declare -a vexo_end vexo_fade vexo_miss less_end less_miss most_end most_miss grep_c wc_l
for round in $(seq 1 "$rounds"); do
    echo "round $round of $rounds" >&2

    start 'F1.Help' "$vexo" "$file" -utf8
    t0=$(now)
    keys C-End
    vexo_end+=("$(since "$t0" "$idle_at_end")")
    stop Escape

    # Ctrl-End typed as the viewer starts: it waits in the keyboard while the viewer fades in.
    tmux -L "$server" kill-session -t run 2>/dev/null || true
    t0=$(now)
    tmux -L "$server" new-session -d -s run -x 80 -y 25 "TERM=xterm-256color $vexo $file -utf8"
    tmux -L "$server" set-option -t run status off >/dev/null
    keys C-End
    vexo_fade+=("$(since "$t0" "$idle_at_end")")
    stop Escape

    start 'F1.Help' "$vexo" "$file" -utf8
    keys F7
    wait_for 'search for:'
    keys -l "$word"
    sleep 0.2
    t0=$(now)
    keys Enter
    vexo_miss+=("$(since "$t0" "$busy" "$idle")")
    stop Escape

    start 'manpages-utf8-1g\.txt' less "$file"
    t0=$(now)
    keys G
    less_end+=("$(since "$t0" '\(END\)')")
    stop q

    start 'manpages-utf8-1g\.txt' less "$file"
    keys -l "/$word"
    sleep 0.2
    t0=$(now)
    keys Enter
    less_miss+=("$(since "$t0" 'Pattern not found')")
    stop q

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
        sleep 0.2
        t0=$(now)
        keys Enter
        limit=1800
        most_miss+=("$(since "$t0" 'Search failed')")
        limit=300
        stop Q
    fi

    t0=$(now)
    grep -c -F "$word" "$file" >/dev/null || true
    grep_c+=("$(minus "$(now)" "$t0")")
    t0=$(now)
    wc -l "$file" >/dev/null
    wc_l+=("$(minus "$(now)" "$t0")")
done

m() { printf '%s\n' "$@" | median; }
ve=$(m "${vexo_end[@]}") vf=$(m "${vexo_fade[@]}") vm=$(m "${vexo_miss[@]}")
le=$(m "${less_end[@]}") lm=$(m "${less_miss[@]}")
me=$(m "${most_end[@]}") mm=$(m "${most_miss[@]}")
gc=$(m "${grep_c[@]}") wl=$(m "${wc_l[@]}")
fade=$(awk 'BEGIN { printf "%.3f", 22 / 70.086 }')
echo
echo "1 GiB of UTF-8 ($file), median of $rounds, seconds"
printf '%-30s %8s %8s %8s\n' "" vexo less most
printf '%-30s %8s %8s %8s\n' "End of Text (Ctrl-End, G, B)" "$ve" "$le" "$me"
printf '%-30s %8s %8s %8s\n' "missing word (F7, /, /)" "$vm" "$lm" "$mm"
printf '%-30s %8s\n' "grep -c -F $word" "$gc" "wc -l" "$wl"
printf '%-30s %8s   (the fade-in %s + End of Text %s = %s)\n' "Ctrl-End while fading in" "$vf" \
    "$fade" "$ve" "$(awk -v a="$fade" -v b="$ve" 'BEGIN { printf "%.3f", a + b }')"
printf 'vexo: End of Text %s x wc -l (goal 1.5), the miss %s x grep -c -F (goal 1.2), most %s x vexo\n' \
    "$(ratio "$ve" "$wl")" "$(ratio "$vm" "$gc")" "$(ratio "$mm" "$vm")"
