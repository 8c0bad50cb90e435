# shellcheck shell=bash
# A real terminal under X running a shell of the test's own, and the viewer started from it as
# a user would: the prompt is "$ ", each prompt is counted in $work/prompts (after the
# command in $prompt_more, when set), and $work/v runs the viewer with its terminal log in
# $work/log ($work/v-apart the same with a /dev/shm of its own, out of the terminal's sight).
#
# Sourced after lib/tmux.sh and lib/xvfb.sh, with $vexo set. start_x_terminals starts the X
# server the terminals run on; the cleanup_more defined here ends them and the server on exit.

terminals=()
runner=v
xvfb=""

# start_x_terminals TOOL...: stops the test unless Xvfb, xdotool and each tool are installed;
# then an X server of the test's own, 1600 x 1000, that DISPLAY names.
start_x_terminals() {
    local tool
    for tool in Xvfb xdotool "$@"; do
        command -v "$tool" >/dev/null || fail_now "$tool is not installed (scripts/dev installs it)"
    done
    start_xvfb 1600x1000x24
    export DISPLAY=$xdisplay
    unset WAYLAND_DISPLAY
}

cleanup_more() {
    kill_terminals
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}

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

# The terminals that show pictures, each running the shell. kitty: a window of 1500 x 850
# pixels, no padding, the picture's place at the top left.
start_kitty() {
    start_terminal kitty --config NONE -o linux_display_server=x11 -o initial_window_width=1500 \
        -o initial_window_height=850 -o remember_window_size=no -o window_padding_width=0 \
        -o placement_strategy=top-left -o enable_audio_bell=no --
}
# xterm as a VT340 (sixel) of COLUMNSxROWS cells, 122x33 unless given, without a border.
start_xterm_vt340() {
    start_terminal xterm -ti vt340 -fn fixed -geometry "${1:-122x33}+0+0" -b 0 -bw 0 -e
}
start_mlterm() {
    start_terminal mlterm -g 122x33 -e
}
# Konsole without a menu bar, tab bar or margin; its tool bar stays, above the text area.
start_konsole() {
    mkdir -p "$work/.config" "$work/.local/share/konsole"
    printf '%s\n' '[Desktop Entry]' 'DefaultProfile=plain.profile' '[MainWindow]' 'MenuBar=Disabled' \
        '[TabBar]' 'TabBarVisibility=AlwaysHideTabBar' >"$work/.config/konsolerc"
    printf '%s\n' '[General]' 'Name=plain' 'TerminalMargin=0' '[Scrolling]' 'ScrollBarPosition=2' \
        >"$work/.local/share/konsole/plain.profile"
    start_terminal konsole --nofork --hide-menubar --hide-tabbar -e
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
