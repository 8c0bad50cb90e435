# shellcheck shell=bash
# A real terminal under X running a shell of the test's own, and the viewer started from it as
# a user would: the prompt is "$ ", each prompt is counted in $work/prompts (after the
# command in $prompt_more, when set), and $work/v runs the viewer with its terminal log in
# $work/log ($work/v-apart the same with a /dev/shm of its own, out of the terminal's sight).
#
# Sourced after lib/tmux.sh and lib/xvfb.sh, with $vexo set and DISPLAY naming the server. The
# caller kills the terminals listed in $terminals on exit.

terminals=()
runner=v

write_shell_files() {
    cat >"$work/shellrc" <<EOF2
PS1='\$ '
PROMPT_COMMAND='${prompt_more:+$prompt_more; }echo >> $work/prompts'
EOF2
    cat >"$work/v" <<EOF2
#!/bin/sh
exec env VEXO_DISPLAY=terminal VEXO_TERMINAL_LOG=$work/log "$vexo" "\$@"
EOF2
    # The same in a mount namespace with a /dev/shm of its own (as root, or in a user namespace).
    cat >"$work/v-apart" <<EOF2
#!/bin/sh
[ "\$(id -u)" = 0 ] && apart="unshare -m" || apart="unshare -rm"
exec \$apart sh -c 'mount -t tmpfs tmpfs /dev/shm && exec "\$0" "\$@"' "$work/v" "\$@"
EOF2
    chmod +x "$work/v" "$work/v-apart"
}

prompts() { [ -f "$work/prompts" ] && wc -l <"$work/prompts" || echo 0; }
more_prompts() { [ "$(prompts)" -gt "$1" ]; }

# start_terminal COMMAND...: the terminal runs the shell (COMMAND ends in the option after which
# a terminal takes the program to run); waits for its first prompt. Sets $window and
# $terminal (its pid).
start_terminal() {
    [ -f "$work/shellrc" ] || write_shell_files
    rm -f "$work/prompts"
    env -i PATH="$PATH" HOME="$work" DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 $(sanitizer_env) "$@" \
        bash --rcfile "$work/shellrc" --noprofile -i >"$work/terminal.log" 2>&1 &
    terminal=$!
    terminals+=("$terminal")
    poll more_prompts 0 || fail_now "$1 shows no shell prompt: $(cat "$work/terminal.log")"
    window=$(xdotool search --pid "$terminal" | tail -1)
    xdotool windowfocus --sync "$window"
}

stop_terminal() {
    kill "$terminal" 2>/dev/null || true
    wait "$terminal" 2>/dev/null || true
}

kill_terminals() {
    local pid
    for pid in "${terminals[@]}"; do kill "$pid" 2>/dev/null || true; done
}

type_line() {
    xdotool windowfocus --sync "$window"
    xdotool type --delay 10 "$1"
    xdotool key Return
}
press() { xdotool key "$@"; }

# The viewer on ARGS from the shell; waits until it has chosen how to show the screen.
view() {
    rm -f "$work/log"
    before=$(prompts)
    type_line "clear; $work/$runner $*"
    poll grep -q " shows " "$work/log" 2>/dev/null || fail_now "the viewer did not start: $(cat "$work/log" 2>/dev/null)"
}
