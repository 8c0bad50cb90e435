#!/usr/bin/env bash
# How soon piped text shows, and how the viewer answers keys while an endless pipe is copied:
# in an 80 x 25 tmux pane,
#   - (echo first; sleep 5; echo second) | vexo -pipe, from the Enter that starts it to "first"
#     on the pane (target: 200 ms), and from "second" being written to its showing;
#   - yes x | vexo -pipe, from the Enter to the first "x", and from a PgDn pressed while the copy
#     runs to the line number it moves to (the copy's limit set high enough to go on meanwhile);
#   - less in the same pane on the first pipe, for comparison.
# Prints the median of the rounds in milliseconds.
#   bench/pipe_first_text.sh [ROUNDS]     default 5; uses build/vexo (scripts/dev build)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-5}
vexo=$(realpath build/vexo 2>/dev/null || true)
[ -x "$vexo" ] || { echo "no build/vexo: run scripts/dev build first" >&2; exit 1; }
command -v less >/dev/null && command -v tmux >/dev/null ||
    { echo "needs less and tmux (scripts/dev installs them)" >&2; exit 1; }

dir=$(mktemp -d /tmp/vexo-bench-pipe.XXXXXX)
server=vexo-bench-pipe-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true; sleep 0.2; rm -rf "$dir"' EXIT

now() { date +%s.%N; }
pane() { tmux -L "$server" capture-pane -p -t run "$@"; }
keys() { tmux -L "$server" send-keys -t run "$@"; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (a - b) * 1000 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%s", v[int((NR + 1) / 2)] }'; }

# Polls the pane as fast as tmux answers; the time the text was first seen.
seen() {
    local deadline=$((SECONDS + 30))
    until pane | grep -qE -- "$1"; do
        [ $SECONDS -lt $deadline ] || { echo "timed out waiting for /$1/" >&2; pane >&2; exit 1; }
    done
    now
}
# After the viewer: once its screen is gone (keys typed before would reach it), a clean prompt.
prompt() {
    local deadline=$((SECONDS + 30))
    while pane | grep -qF "F1∙Help"; do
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

first=() second=() lessfirst=() yes=() pgdn=()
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
    seen '\[000004.000\]' >/dev/null
    start=$(now)
    keys PageDown
    pgdn+=("$(ms "$(seen '\[000027.000\]')" "$start")")
    keys Escape
    prompt
done

printf 'vexo -pipe, first line shown:          %s ms (target 200)\n' \
    "$(printf '%s\n' "${first[@]}" | median)"
printf 'less, first line shown:                %s ms\n' "$(printf '%s\n' "${lessfirst[@]}" | median)"
printf 'vexo -pipe, a later line shown after:  %s ms\n' "$(printf '%s\n' "${second[@]}" | median)"
printf 'yes x | vexo -pipe, first text:        %s ms\n' "$(printf '%s\n' "${yes[@]}" | median)"
printf 'yes x | vexo -pipe, PgDn while copying: %s ms\n' "$(printf '%s\n' "${pgdn[@]}" | median)"
