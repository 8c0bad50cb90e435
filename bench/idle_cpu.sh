#!/usr/bin/env bash
# The CPU time an idle viewer takes in a terminal: vexo shows a file in an 80 x 25 tmux pane
# and nothing is typed; its user and system time over 10 s are read from /proc/PID/stat.
#   bench/idle_cpu.sh [path/to/vexo] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
vexo=$(realpath "${1:-build/vexo}")
seconds=${2:-10}
work=$(mktemp -d /tmp/vexo-idle-cpu.XXXXXX)
server="vexo-idle-cpu-$$"
cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for i in $(seq 1 500); do printf 'line %d of an idle file\n' "$i"; done >"$work/idle.txt"
tmux -L "$server" -f /dev/null new-session -d -s idle -x 80 -y 25 \
    "env -i PATH=$PATH TERM=xterm-256color VEXO_DISPLAY=terminal sh -c 'echo \$\$ > $work/pid; exec $vexo $work/idle.txt'"
for _ in $(seq 1 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
pid=$(cat "$work/pid")
# Past the fade-in: the text rows, colours included, the same over three looks 0.2 s apart (the
# status row is left out: its colour 6 pulses for as long as the viewer runs).
rows() { tmux -L "$server" capture-pane -p -e -t idle | sed -n 1,24p; }
before=$(rows) same=0
for _ in $(seq 1 150); do
    sleep 0.2
    after=$(rows)
    if [ "$after" = "$before" ] && [ -n "$after" ]; then same=$((same + 1)); else same=0; fi
    [ $same -ge 3 ] && break
    before=$after
done
[ $same -ge 3 ] || { echo "the viewer's screen did not settle" >&2; exit 1; }

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "idle viewer: %.2f s CPU in %d s (%.1f %% of one core)\n", d / hz, s, 100 * d / hz / s }'
