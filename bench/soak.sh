#!/usr/bin/env bash
# Soak run: the auto-scroll at top speed over a large file for minutes, with the viewer's
# memory sampled every few seconds. Memory must stay flat while the file memory refills its
# blocks again and again. Prints the samples and a verdict; exit code 0 when flat.
#   bench/soak.sh [MINUTES [DISPLAY [VEXO]]]
#     MINUTES  how long to scroll (default 5)
#     DISPLAY  headless (default: the virtual clock, as many frames as the processor gives) or
#              terminal (a tmux pane at 70 frames a second, as a user sees it)
#     VEXO     the binary (default build/vexo)
#   Environment: SOAK_INTERVAL seconds between samples (5), SOAK_LINES lines of the generated
#   file (3000000), SOAK_FARHEAP the PC's far heap (2m, the smallest the viewer takes: small,
#   so that blocks are refilled every few thousand lines).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-5}
display=${2:-headless}
vexo=$(realpath "${3:-$root/build/vexo}")
interval=${SOAK_INTERVAL:-5}
lines=${SOAK_LINES:-3000000}
farheap=${SOAK_FARHEAP:-2m}
[ -x "$vexo" ] || { echo "no program at $vexo (build it first)" >&2; exit 2; }

work=$(mktemp -d /tmp/vexo-soak.XXXXXX)
server="vexo-soak-$$"
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    tmux -L "$server" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++)
    printf "line %d of the soak file, with words enough to fill a good part of the row\n", i }' \
    >"$work/soak.txt"
size=$(stat -c %s "$work/soak.txt")

# Gray * starts the auto-scroll; Gray + forty times takes it to the top speed.
start_keys="Gray-* @+10 Gray-+*40"
case "$display" in
    headless)
        env VEXO_DISPLAY=headless VEXO_IDLE=1000000 VEXO_FARHEAP="$farheap" \
            VEXO_KEYS="@70 $start_keys" "$vexo" "$work/soak.txt" >/dev/null 2>"$work/err" &
        pid=$!
        ;;
    terminal)
        tmux -L "$server" -f /dev/null new-session -d -s soak -x 80 -y 25 \
            "sh -c 'echo \$\$ > $work/pid; exec env TERM=xterm-256color VEXO_DISPLAY=terminal VEXO_FARHEAP=$farheap $vexo $work/soak.txt'"
        for _ in $(seq 1 100); do [ -s "$work/pid" ] && break; sleep 0.1; done
        pid=$(cat "$work/pid")
        sleep 2
        tmux -L "$server" send-keys -t soak KP*
        sleep 0.2
        for _ in $(seq 1 40); do tmux -L "$server" send-keys -t soak KP+; done
        ;;
    *)
        echo "DISPLAY is headless or terminal, not '$display'" >&2
        exit 2
        ;;
esac

echo "soak: $display, $minutes min, file of $lines lines ($size bytes), far heap $farheap, pid $pid"
printf '%8s %10s %10s %14s %8s\n' seconds rss_kB peak_kB read_bytes cpu_s
rss=()
start=$(date +%s)
end=$((start + minutes * 60))
ended=""
read0=""
while :; do
    now=$(date +%s)
    if ! kill -0 "$pid" 2>/dev/null; then
        ended="the viewer ended after $((now - start)) s"
        break
    fi
    r=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    rd=$(awk '/^rchar:/ {print $2}' "/proc/$pid/io")
    cpu=$(awk '{printf "%.0f", ($14 + $15) / 100}' "/proc/$pid/stat")
    [ -z "$read0" ] && read0=$rd
    printf '%8d %10d %10d %14d %8d\n' $((now - start)) "$r" "$hwm" "$rd" "$cpu"
    rss+=("$r")
    [ "$now" -ge "$end" ] && break
    sleep "$interval"
done
[ -n "$ended" ] || kill -TERM "$pid" 2>/dev/null
pid=""

# The first fifth is the warm-up: the far heap fills with blocks. After it, the resident size
# may move by 2 per cent or 1 MB at most.
n=${#rss[@]}
if [ -n "$ended" ]; then
    echo "verdict: FAILED, $ended: $(tail -c 300 "$work/err" 2>/dev/null)"
    exit 1
fi
if [ "$n" -lt 5 ]; then
    echo "verdict: too few samples ($n); run longer or sample more often"
    exit 2
fi
from=$((n / 5))
low=${rss[$from]}
high=$low
for ((k = from; k < n; k++)); do
    ((rss[k] < low)) && low=${rss[k]}
    ((rss[k] > high)) && high=${rss[k]}
done
growth=$((rss[n - 1] - rss[from]))
spread=$((high - low))
allowed=$((rss[from] / 50))
((allowed < 1024)) && allowed=1024
echo "after the warm-up: resident $low to $high kB (spread $spread kB, growth $growth kB, allowed $allowed kB)"
echo "file read during the run: $((rd - read0)) bytes (the blocks refilled again and again)"
if [ $((rd - read0)) -le 0 ]; then
    echo "verdict: FAILED, nothing was read: the auto-scroll did not run"
    exit 1
fi
if [ "$spread" -le "$allowed" ] && [ "$growth" -le "$allowed" ]; then
    echo "verdict: memory flat"
    exit 0
fi
echo "verdict: MEMORY GROWS"
exit 1
