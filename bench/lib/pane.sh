# Sourced by the benchmarks that time programs in an 80 x 25 tmux pane: the session "run" on
# the tmux server $server, which bench_work names and ends on exit (or the script itself).

# bench_args ROUNDS [ARG...]: the rounds (a number among the arguments, else ROUNDS) and the
# program to time (any other argument, else build/vexo), into $rounds and $vexo. bench/run
# passes its own build's program.
bench_args() {
    rounds=$1
    shift
    local arg program=build/vexo
    for arg in "$@"; do
        if [[ $arg =~ ^[0-9]+$ ]]; then rounds=$arg; else program=$arg; fi
    done
    vexo=$(realpath "$program" 2>/dev/null || true)
    [ -x "$vexo" ] || { echo "no $program: run scripts/dev build first" >&2; exit 1; }
}

# bench_needs TOOL...: stops unless every tool is installed.
bench_needs() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "needs $tool (scripts/dev installs it)" >&2; exit 1; }
    done
}

# bench_work NAME: a folder of the run's own in $dir and the tmux server $server, both gone on
# exit.
bench_work() {
    dir=$(mktemp -d "/tmp/vexo-bench-$1.XXXXXX")
    server=vexo-bench-$1-$$
    trap 'tmux -L "$server" kill-server 2>/dev/null || true; sleep 0.2; rm -rf "$dir"' EXIT
}

now() { date +%s.%N; }
pane() { tmux -L "$server" capture-pane -p -t run "$@"; }
keys() { tmux -L "$server" send-keys -t run "$@"; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] }'; }

# wait_pane REGEX [CAPTURE-OPTION...]: until a line of the pane matches the extended regular
# expression, looking every $pane_poll seconds; fails after $pane_limit seconds. The pane is
# captured into a variable first: grep may stop reading early.
pane_poll=0.001
pane_limit=60
wait_pane() {
    local regex=$1 deadline=$((SECONDS + pane_limit)) shown
    shift
    while :; do
        shown=$(pane "$@")
        grep -qE -- "$regex" <<<"$shown" && return 0
        [ $SECONDS -lt $deadline ] || { echo "timed out waiting for /$regex/" >&2; pane >&2; exit 1; }
        sleep "$pane_poll"
    done
}

# ---- A shell that notes its prompts -------------------------------------------------------

# prompt_shell [VAR=VALUE...]: the session as a bash in $dir with a bare environment (the
# variables given added), its prompt "ready$ ". The shell itself writes the time of each
# prompt to $dir/prompts, so that the time is not rounded to a poll of the pane.
prompt_shell() {
    tmux -L "$server" -f /dev/null new-session -d -s run -x 80 -y 25 \
        "env -i PATH=$PATH HOME=$dir TERM=xterm-256color COLORTERM=truecolor VEXO_DISPLAY=terminal \
         $* PROMPT_COMMAND='date +%s.%N >> $dir/prompts' PS1='ready\$ ' bash --norc --noprofile"
    tmux -L "$server" set-option -t run status off >/dev/null
    wait_pane 'ready\$'
    local t0
    t0=$(now)
    keys "cd $dir" Enter
    wait_prompt_after "$t0"
}

# The time of the shell's last prompt, and a wait for one newer than $1.
last_prompt() { tail -n 1 "$dir/prompts" 2>/dev/null || echo 0; }
wait_prompt_after() {
    local deadline=$((SECONDS + 30))
    until awk -v p="$(last_prompt)" -v t="$1" 'BEGIN { exit !(p > t) }'; do
        [ $SECONDS -lt $deadline ] || { echo "timed out waiting for the prompt" >&2; pane >&2; exit 1; }
        sleep 0.002
    done
}

# ---- A session for each program -----------------------------------------------------------

# open_session COMMAND...: a session running the command ($session_env before it).
session_env=""
open_session() {
    tmux -L "$server" new-session -d -s run -x 80 -y 25 "$session_env$*"
    tmux -L "$server" set-option -t run status off >/dev/null
}

# Until the text rows, colours included, are the same over three looks 0.1 s apart: vexo's
# fade-in is over (the status row is left out: its colour 6 pulses for as long as vexo runs).
wait_settled() {
    local before after same=0 deadline=$((SECONDS + 60))
    before=$(pane -e | sed -n 1,24p)
    while [ $same -lt 3 ]; do
        [ $SECONDS -lt $deadline ] || { echo "the pane did not settle" >&2; pane >&2; exit 1; }
        sleep 0.1
        after=$(pane -e | sed -n 1,24p)
        if [ "$after" = "$before" ]; then same=$((same + 1)); else same=0; fi
        before=$after
    done
}

# start READY COMMAND...: a fresh session running the command, once its first screen is up.
start() {
    local ready=$1
    shift
    tmux -L "$server" kill-session -t run 2>/dev/null || true
    open_session "$@"
    wait_pane "$ready"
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

# since T0 REGEX...: seconds from T0 to the pane matching each regex in turn.
since() {
    local t0=$1 regex
    shift
    for regex in "$@"; do wait_pane "$regex"; done
    minus "$(now)" "$t0"
}
