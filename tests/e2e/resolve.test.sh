#!/usr/bin/env bash
# A loose file name in the real program, in an 80 x 25 tmux pane: the CORRECT?> prompt shows
# in the terminal; n declines and ends with the message, y opens the file found.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
work=$(mktemp -d /tmp/vexo-e2e-resolve.XXXXXX)
runs=0
socket="vexo-e2e-resolve-$$-0"

cleanup() {
    for i in $(seq 0 "$runs"); do tmux -L "vexo-e2e-resolve-$$-$i" kill-server 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "resolve.test: $*" >&2
    echo "--- screen:" >&2
    tmux -L "$socket" capture-pane -p -t view 2>/dev/null >&2
    exit 1
}

# A busy machine can keep tmux from bringing its server up; it is tried again.
new_session() {
    for _ in 1 2 3; do
        tmux -L "$socket" -f /dev/null new-session -d -s view -x 80 -y 25 "$1" 2>/dev/null &&
            return 0
        sleep 0.5
    done
    return 1
}

screen() { tmux -L "$socket" capture-pane -p -t view 2>/dev/null; }

wait_screen() {
    for _ in $(seq 150); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

printf 'the readme text\n' >"$work/README.TXT"

# "rdme" holds every letter of README.TXT but is neither a swap nor a prefix: it is asked.
start() {
    # Each run has a tmux server of its own: a server being shut down cannot take the new one.
    tmux -L "$socket" kill-server 2>/dev/null
    runs=$((runs + 1))
    socket="vexo-e2e-resolve-$$-$runs"
    new_session "cd '$work' && env VEXO_DISPLAY=terminal TERM=xterm-256color '$vexo' rdme; echo \"exit code \$?\"; sleep 30" ||
        fail "tmux did not start"
    tmux -L "$socket" set-option -t view remain-on-exit on >/dev/null
    wait_screen 'vexo: CORRECT?> "README.TXT" (Y/n)' || fail "no prompt for README.TXT"
}

start
# Before the viewer takes the terminal, keys arrive as a line.
tmux -L "$socket" send-keys -t view n Enter
wait_screen "exit code 1" || fail "n did not end the program with exit code 1"
screen | grep -qF 'vexo: Unable to find a file matching "rdme".' || fail "no message after n"

start
tmux -L "$socket" send-keys -t view y Enter
wait_screen "the readme text" || fail "y did not open README.TXT"
tmux -L "$socket" send-keys -t view Escape
wait_screen "exit code 0" || fail "Esc did not end the viewer with exit code 0"
exit 0
