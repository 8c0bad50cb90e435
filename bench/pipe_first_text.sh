#!/usr/bin/env bash
# How soon piped text shows, and how the viewer answers keys while an endless pipe is copied:
# in an 80 x 25 tmux pane,
#   - (echo first; sleep 2; echo second) | vexo -pipe, from the Enter that starts it to "first"
#     on the pane (target: 200 ms), and from "second" being written to its showing;
#   - yes x | vexo -pipe, from the Enter to the first "x";
#   - a key while the copy runs (its limit set high enough to go on meanwhile): from a PgDn to
#     the line number it moves to. First a PgDn pressed as soon as the first page shows, which
#     waits for the fade-in as any key during it does; then, once the viewer has faded in,
#     PgDn after PgDn a quarter of a second apart;
#   - the same keys on a file of the same lines on disk, less on the first pipe and PgDn in
#     less on yes x, for comparison.
# Prints the median of the rounds in milliseconds, with the range (fewest-most) of the keys.
#   bench/pipe_first_text.sh [ROUNDS] [VEXO]   default 5 rounds and build/vexo (scripts/dev build);
#                                              bench/run passes its own build's program
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib/pane.sh

bench_args 5 "$@"
bench_needs less tmux

bench_work pipe

ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (a - b) * 1000 }'; }
median_ms() { sort -g | awk '{ v[NR] = $1 } END { printf "%s", v[int((NR + 1) / 2)] }'; }
# Median and range of the figures given as arguments.
spread() {
    printf '%s\n' "$@" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%s ms (%s-%s, %d keys)", v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

# Polls the pane as fast as tmux answers; the time the text was first seen.
seen() {
    local deadline=$((SECONDS + 30))
    until pane | grep -E -- "$1" >/dev/null; do
        [ $SECONDS -lt $deadline ] || { echo "timed out waiting for /$1/" >&2; pane >&2; exit 1; }
    done
    now
}
# After the viewer: once its screen is gone (keys typed before would reach it), a clean prompt.
prompt() {
    local deadline=$((SECONDS + 30))
    while pane | grep -F "F1∙Help" >/dev/null; do
        [ $SECONDS -lt $deadline ] || { echo "the viewer did not end" >&2; exit 1; }
    done
    sleep 0.2
    keys "clear; echo ready-\$((20 + 1))" Enter
    seen "^ready-21" >/dev/null
}

tmux -L "$server" -f /dev/null new-session -d -s run -x 80 -y 25 \
    "env -i PATH=$PATH HOME=$dir TMPDIR=$dir TERM=xterm-256color COLORTERM=truecolor \
     VEXO_DISPLAY=terminal PS1='\$ ' bash --norc --noprofile"
tmux -L "$server" set-option -t run status off >/dev/null
keys "cd $dir" Enter
prompt

# Lines of "x" as yes x gives them, on disk: 64 MiB, more than the far heap's blocks hold.
head -c $((64 << 20)) <(yes x) >"$dir/lines.txt"

first=() second=() lessfirst=() yes=() pipeearly=() pipekeys=() diskearly=() diskkeys=()
lesskeys=()
# One PgDn, from where the top line is $1 to where it is $1 + 23; the milliseconds it took.
page_down() {
    local from to start
    from=$(printf '%06d' "$1")
    to=$(printf '%06d' $(($1 + 23)))
    seen "\\[$from.000\\]" >/dev/null
    start=$(now)
    keys PageDown
    ms "$(seen "\\[$to.000\\]")" "$start"
}
# The keys of one run, into the arrays named $1early and $1keys: a PgDn as soon as the first
# page shows, then four after the fade-in. The copy must still run meanwhile: one that has
# stopped at its limit says so in the status line.
page_keys() {
    local -n early=$1early later=$1keys
    early+=("$(page_down 4)")
    sleep 1
    local top=27 k
    for k in 1 2 3 4; do
        later+=("$(page_down $top)")
        top=$((top + 23))
        sleep 0.25
    done
    if [ "$1" = pipe ] && pane | grep -F "input stopped" >/dev/null; then
        echo "the copy ended before the keys did: raise VEXO_TEMPLIMIT" >&2
        exit 1
    fi
}

for _ in $(seq 1 "$rounds"); do
    # The writer notes when it writes the second line.
    start=$(now)
    keys "(echo first; sleep 2; date +%s.%N >$dir/second-at; echo second) | $vexo -pipe" Enter
    first+=("$(ms "$(seen '^first')" "$start")")
    shown=$(seen '^second')
    second+=("$(ms "$shown" "$(cat "$dir/second-at")")")
    keys Escape
    prompt

    start=$(now)
    keys "(echo first; sleep 2; echo second) | less" Enter
    lessfirst+=("$(ms "$(seen '^first')" "$start")")
    seen '^second' >/dev/null
    keys q
    prompt

    start=$(now)
    keys "yes x | VEXO_TEMPLIMIT=8g $vexo -pipe" Enter
    yes+=("$(ms "$(seen '^x')" "$start")")
    page_keys pipe
    keys Escape
    prompt

    keys "$vexo $dir/lines.txt" Enter
    seen '^x' >/dev/null
    page_keys disk
    keys Escape
    prompt

    # less pages by 24 lines in this pane; -N numbers them.
    keys "yes x | less -N" Enter
    seen '^ +1 x' >/dev/null
    sleep 1
    for top in 1 25 49 73; do
        seen "^ +$top x" >/dev/null
        start=$(now)
        keys PageDown
        lesskeys+=("$(ms "$(seen "^ +$((top + 24)) x")" "$start")")
        sleep 0.25
    done
    keys q
    prompt
done

printf 'vexo -pipe, first line shown:          %s ms (target 200)\n' \
    "$(printf '%s\n' "${first[@]}" | median_ms)"
printf 'less, first line shown:                %s ms\n' "$(printf '%s\n' "${lessfirst[@]}" | median_ms)"
printf 'vexo -pipe, a later line shown after:  %s ms\n' "$(printf '%s\n' "${second[@]}" | median_ms)"
printf 'yes x | vexo -pipe, first text:        %s ms\n' "$(printf '%s\n' "${yes[@]}" | median_ms)"
printf 'yes x | vexo -pipe, PgDn at the first page (waits for the fade-in): %s\n' \
    "$(spread "${pipeearly[@]}")"
printf 'a file on disk,     PgDn at the first page (waits for the fade-in): %s\n' \
    "$(spread "${diskearly[@]}")"
printf 'yes x | vexo -pipe, PgDn after the fade-in, while copying:          %s\n' \
    "$(spread "${pipekeys[@]}")"
printf 'a file on disk,     PgDn after the fade-in:                         %s\n' \
    "$(spread "${diskkeys[@]}")"
printf 'yes x | less -N,    PgDn:                                           %s\n' \
    "$(spread "${lesskeys[@]}")"
