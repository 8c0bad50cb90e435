#!/usr/bin/env bash
# The terminal display as a user's terminal sees it: a tmux pane running a shell, the program
# started from it. Checks that the terminal is taken and given back whole on every way out
# (Esc, signals, a stop and continue), the note for a terminal too small, resizing, colours.
#   tests/e2e/terminal.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
work=$(mktemp -d /tmp/vexo-e2e-terminal.XXXXXX)
servers=("vexo-e2e-terminal-small-$$" "vexo-e2e-terminal-$$")
server=${servers[0]}
failures=0

cleanup() {
    for s in "${servers[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
    sleep 0.2
    rm -rf "$work" || true
}
trap cleanup EXIT

pane() { tmux -L "$server" capture-pane -p -t e2e; }
keys() { tmux -L "$server" send-keys -t e2e "$@"; }
# A tmux format of the pane: alternate_on, cursor_flag, keypad_flag, wrap_flag ...
flag() { tmux -L "$server" display-message -p -t e2e "#{$1}"; }

fail() {
    echo "FAIL: $*" >&2
    echo "--- pane ---" >&2
    pane >&2 || true
    echo "------------" >&2
    failures=$((failures + 1))
}

# Waits up to 10 s for the pane to contain the text (fixed string).
wait_for() {
    for _ in $(seq 1 100); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to 10 s for a pane flag to take a value.
wait_flag() {
    for _ in $(seq 1 100); do
        [ "$(flag "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# Waits until the pane stops changing.
settle() {
    local before after
    before=$(pane)
    for _ in $(seq 1 50); do
        sleep 0.2
        after=$(pane)
        [ "$after" = "$before" ] && return 0
        before=$after
    done
    return 1
}

# The terminal as the shell wants it: main screen, cursor shown, normal keypad, autowrap, and
# canonical input with echo.
expect_sane() {
    local what=$1
    wait_flag alternate_on 0 || fail "$what: the alternate screen is left"
    [ "$(flag cursor_flag)" = 1 ] || fail "$what: the cursor is shown again"
    [ "$(flag keypad_flag)" = 0 ] || fail "$what: the keypad is back in normal mode"
    [ "$(flag wrap_flag)" = 1 ] || fail "$what: autowrap is on again"
    keys "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo|isig)' | sort | tr '\n' ' '; echo; echo sane-\$((40 + 2))" Enter
    wait_for "sane-42" || fail "$what: the shell takes typed commands"
    pane | grep -qE "^echo icanon isig *$" || fail "$what: canonical input, signals and echo are back"
}

# Starts the viewer from the shell, with its pid in $work/pid, and waits for its status line.
start_viewer() {
    keys "clear; echo BEFORE-THE-VIEWER; sh -c 'echo \$\$ > $work/pid; exec $vexo $*'; echo EXIT-STATUS=\$?" Enter
    wait_for "F1" || fail "the viewer did not come up for: $*"
    wait_flag alternate_on 1 || fail "the viewer takes the alternate screen"
    settle || true
}

for i in $(seq 1 300); do printf 'line %d\n' "$i"; done >"$work/text.txt"

# ---- A terminal too small ---------------------------------------------------------------------

tmux -L "$server" -f /dev/null new-session -d -s e2e -x 60 -y 20 \
    "env -i PATH=$PATH HOME=$work TERM=xterm-256color PS1='\$ ' VEXO_DISPLAY=terminal bash --norc --noprofile"
tmux -L "$server" set-option -t e2e status off >/dev/null
wait_for '$' || { echo "FAIL: no shell prompt" >&2; exit 1; }
keys "cd $work; clear; echo BEFORE-THE-VIEWER; $vexo text.txt; echo EXIT-STATUS=\$?" Enter
wait_for "EXIT-STATUS=" || fail "the viewer ends at once in a 60 x 20 terminal"
pane | grep -qxF "vexo: the terminal is 60 x 20; vexo needs at least 80 x 25." ||
    fail "the message names the sizes"
pane | grep -qxF "EXIT-STATUS=1" || fail "exit code 1 in a terminal too small"
pane | grep -qF "BEFORE-THE-VIEWER" || fail "nothing of the shell's screen was changed"
expect_sane "too small"
tmux -L "$server" kill-server
server=${servers[1]}

# ---- The right size ---------------------------------------------------------------------------

tmux -L "$server" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "env -i PATH=$PATH HOME=$work TERM=xterm-256color COLORTERM=truecolor PS1='\$ ' VEXO_DISPLAY=terminal bash --norc --noprofile"
tmux -L "$server" set-option -t e2e status off >/dev/null
tmux -L "$server" set-option -g window-size manual >/dev/null
wait_for '$' || { echo "FAIL: no shell prompt" >&2; exit 1; }
keys "cd $work" Enter

# Esc: everything given back, the shell's screen as it was.
start_viewer text.txt
[ "$(flag keypad_flag)" = 1 ] || fail "the keypad reports the gray keys (application mode)"
[ "$(flag wrap_flag)" = 0 ] || fail "autowrap is off while the viewer is up"
pane | grep -qF "BEFORE-THE-VIEWER" && fail "the viewer's screen covers the shell's"
# Text in 24-bit colour: the viewer's text attribute 0x03 is cyan on black.
tmux -L "$server" capture-pane -e -p -t e2e | head -1 | grep -qF "38;2;0;170;170" ||
    fail "direct colour where COLORTERM=truecolor"
# Ctrl-C is a key of the program, not an interrupt.
keys C-c
sleep 0.5
[ "$(flag alternate_on)" = 1 ] || fail "Ctrl-C does not end the viewer"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc ends the viewer with exit code 0"
pane | grep -qF "BEFORE-THE-VIEWER" || fail "the shell's screen is back after Esc"
expect_sane "Esc"

# Every signal that ends the program gives the terminal back.
for sig in TERM INT HUP QUIT; do
    start_viewer text.txt
    pid=$(cat "$work/pid")
    kill -"$sig" "$pid"
    # (bash drops the rest of the command line after a child killed by SIGINT: no EXIT-STATUS)
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the viewer ends on SIG$sig"
    pane | grep -qF "BEFORE-THE-VIEWER" || fail "SIG$sig: the shell's screen is back"
    expect_sane "SIG$sig"
done

# Ctrl-Z stops the viewer with the terminal given back; fg takes it again and redraws.
start_viewer text.txt
keys PgDn
settle || true
pane | sed -n 1p | grep -q "^line 24" || fail "PgDn before the stop"
keys C-z
wait_for "Stopped" || fail "Ctrl-Z stops the viewer"
expect_sane "Ctrl-Z"
keys "clear; fg" Enter
wait_flag alternate_on 1 || fail "fg takes the alternate screen again"
settle || true
pane | sed -n 1p | grep -q "^line 24" || fail "fg redraws the viewer's screen as it was"
pane | sed -n 25p | grep -qF "F1" || fail "fg redraws the status line"
[ "$(flag keypad_flag)" = 1 ] || fail "fg puts the keypad back into application mode"
keys PgDn
settle || true
pane | sed -n 1p | grep -q "^line 47" || fail "keys work after fg"

# A larger terminal: the screen centred, the rest in the border colour; a smaller one: a note.
tmux -L "$server" resize-window -t e2e -x 100 -y 31
settle || true
pane | sed -n 4p | grep -qE "^ {10}line 47" || fail "the screen is centred in a 100 x 31 terminal"
pane | sed -n 28p | grep -qF "F1" || fail "the status line is on row 28 of 31"
tmux -L "$server" resize-window -t e2e -x 70 -y 20
wait_for "vexo needs at least 80 x 25; the terminal is 70 x 20." ||
    fail "a terminal made too small gets a note"
tmux -L "$server" resize-window -t e2e -x 80 -y 25
settle || true
pane | sed -n 1p | grep -q "^line 47" || fail "back to 80 x 25, the screen is drawn again"
pid=$(cat "$work/pid")
keys Escape
# (the shell went on with its command line when the job stopped: no EXIT-STATUS after fg)
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Esc ends the viewer after the resizes"
expect_sane "Esc after resizing"

# Standard input a pipe: the keys still come from the terminal.
keys "clear; echo BEFORE-THE-VIEWER; cat text.txt | $vexo -pipe; echo EXIT-STATUS=\$?" Enter
wait_for "F1" || fail "the viewer comes up on a pipe"
settle || true
keys PgDn
settle || true
pane | sed -n 1p | grep -q "^line 24" || fail "PgDn works with standard input a pipe"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc ends the viewer on a pipe"
expect_sane "pipe"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "terminal e2e: all checks passed"
