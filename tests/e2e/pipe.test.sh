#!/usr/bin/env bash
# Pipe mode in the real program, in an 80 x 25 tmux pane: the piped text is shown, keys come
# from the terminal although standard input is the pipe, and the temporary copy is gone after
# Esc and after a signal.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
work=$(mktemp -d /tmp/vexo-e2e-pipe.XXXXXX)
runs=0
socket="vexo-e2e-pipe-$$-0"
tmp="$work/tmp"
mkdir "$tmp"

cleanup() {
    for i in $(seq 0 "$runs"); do tmux -L "vexo-e2e-pipe-$$-$i" kill-server 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "pipe.test: $*" >&2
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

# Waits up to 15 s for the screen to match (or, with !, to stop matching) a pattern.
wait_screen() {
    local negate=0
    if [ "$1" = "!" ]; then negate=1; shift; fi
    for _ in $(seq 150); do
        if screen | grep -q -- "$1"; then
            [ $negate = 0 ] && return 0
        else
            [ $negate = 1 ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

temp_files() { find "$tmp" -mindepth 1 2>/dev/null; }

# Starts "printf ... | vexo -pipe" in a fresh pane; the shell that becomes vexo leaves its pid.
start() {
    # Each run has a tmux server of its own: a server being shut down cannot take the new one.
    tmux -L "$socket" kill-server 2>/dev/null
    runs=$((runs + 1))
    socket="vexo-e2e-pipe-$$-$runs"
    rm -f "$work/pid"
    cat >"$work/run.sh" <<EOF
for i in \$(seq 1 60); do printf 'line %02d of the pipe\n' "\$i"; done |
    sh -c 'echo \$\$ >"$work/pid"; exec env TMPDIR="$tmp" VEXO_DISPLAY=terminal \
TERM=xterm-256color "$vexo" -pipe'
echo "exit code \$?"
sleep 30
EOF
    new_session "bash '$work/run.sh'" ||
        fail "tmux did not start"
    tmux -L "$socket" set-option -t view remain-on-exit on >/dev/null
    wait_screen "line 01 of the pipe" || fail "the piped text never showed"
}

start
[ -n "$(temp_files)" ] || fail "no temporary copy of standard input while viewing"
perms=$(stat -c %a "$(temp_files | head -1)")
[ "$perms" = 600 ] || fail "the temporary copy has mode $perms, not 600"

# Standard input is the pipe, so a key that moves the text came from the terminal.
tmux -L "$socket" send-keys -t view PageDown
wait_screen "line 30 of the pipe" || fail "PgDn did not move the text"
wait_screen ! "line 01 of the pipe" || fail "PgDn left line 1 on the screen"

tmux -L "$socket" send-keys -t view Escape
wait_screen "exit code 0" || fail "Esc did not end the viewer with exit code 0"
[ -z "$(temp_files)" ] || fail "the temporary copy outlived the viewer: $(temp_files)"

# A signal is a way out too.
start
[ -n "$(temp_files)" ] || fail "no temporary copy on the second run"
kill -TERM "$(cat "$work/pid")"
wait_screen "exit code" || fail "SIGTERM did not end the viewer"
[ -z "$(temp_files)" ] || fail "the temporary copy outlived SIGTERM: $(temp_files)"
exit 0
