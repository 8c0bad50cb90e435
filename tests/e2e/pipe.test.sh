#!/usr/bin/env bash
# Pipe mode in the real program, in an 80 x 25 tmux pane: the piped text is shown, keys come
# from the terminal although standard input is the pipe, and the temporary copy is gone after
# Esc and after a signal.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=pipe
. "$(dirname "$0")/lib/tmux.sh"
tmp="$work/tmp"

temp_files() { find "$tmp" -mindepth 1 2>/dev/null; }

# Starts "printf ... | vexo -pipe" in a fresh pane; the shell that becomes vexo leaves its pid.
start() {
    rm -f "$work/pid"
    cat >"$work/run.sh" <<EOF
for i in \$(seq 1 60); do printf 'line %02d of the pipe\n' "\$i"; done |
    sh -c 'echo \$\$ >"$work/pid"; exec env TMPDIR="$tmp" VEXO_DISPLAY=terminal \
TERM=xterm-256color "$vexo" -pipe'
echo "exit code \$?"
sleep 30
EOF
    # (each run has a tmux server of its own)
    tmux_start 80 25 "bash '$work/run.sh'" || fail_now "tmux did not start"
    tmux -L "$server" set-option -t e2e remain-on-exit on >/dev/null
    wait_for "line 01 of the pipe" || fail_now "the piped text never showed"
}

start
[ -n "$(temp_files)" ] || fail_now "no temporary copy of standard input while viewing"
perms=$(stat -c %a "$(temp_files | head -1)")
[ "$perms" = 600 ] || fail_now "the temporary copy has mode $perms, not 600"

# Standard input is the pipe, so a key that moves the text came from the terminal.
keys PageDown
wait_for "line 30 of the pipe" || fail_now "PgDn did not move the text"
wait_text_gone "line 01 of the pipe" || fail_now "PgDn left line 1 on the screen"

keys Escape
wait_for "exit code 0" || fail_now "Esc did not end the viewer with exit code 0"
[ -z "$(temp_files)" ] || fail_now "the temporary copy outlived the viewer: $(temp_files)"

# A signal is a way out too.
start
[ -n "$(temp_files)" ] || fail_now "no temporary copy on the second run"
kill -TERM "$(cat "$work/pid")"
wait_for "exit code" || fail_now "SIGTERM did not end the viewer"
[ -z "$(temp_files)" ] || fail_now "the temporary copy outlived SIGTERM: $(temp_files)"
finish
