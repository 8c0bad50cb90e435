#!/usr/bin/env bash
# The terminal display as a user's terminal sees it: a tmux pane running a shell, the program
# started from it. Checks that the terminal is taken and given back whole on every way out
# (Esc, signals, a stop and continue), the note for a terminal too small, resizing, colours.
#   tests/e2e/terminal.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=terminal
. "$(dirname "$0")/lib/tmux.sh"

# Starts the viewer from the shell, with its pid in $work/pid, and waits for its status line.
start_viewer() {
    keys "clear; echo BEFORE-THE-VIEWER; sh -c 'echo \$\$ > $work/pid; exec $vexo $*'; echo EXIT-STATUS=\$?" Enter
    wait_viewer "$*"
}

for i in $(seq 1 300); do printf 'line %d\n' "$i"; done >"$work/text.txt"

# ---- A terminal too small ---------------------------------------------------------------------

tmux_start_shell 60 20
keys "clear; echo BEFORE-THE-VIEWER; $vexo text.txt; echo EXIT-STATUS=\$?" Enter
wait_exit || fail "the viewer ends at once in a 60 x 20 terminal"
pane | grep -xF "vexo: the terminal is 60 x 20; vexo needs at least 80 x 24." >/dev/null ||
    fail "the message names the sizes"
pane | grep -xF "EXIT-STATUS=1" >/dev/null || fail "exit code 1 in a terminal too small"
pane | grep -F "BEFORE-THE-VIEWER" >/dev/null || fail "nothing of the shell's screen was changed"
expect_sane "too small"

# ---- The right size ---------------------------------------------------------------------------

# (a server of its own: tmux_start_shell ends the one of the small terminal)
tmux_start_shell 80 25 COLORTERM=truecolor

# Esc: everything given back, the shell's screen as it was.
start_viewer text.txt
[ "$(flag keypad_flag)" = 1 ] || fail "the keypad reports the gray keys (application mode)"
[ "$(flag wrap_flag)" = 0 ] || fail "autowrap is off while the viewer is up"
[ "$(flag mouse_standard_flag)$(flag mouse_sgr_flag)" = 11 ] ||
    fail "mouse buttons are reported in the SGR form while the viewer is up (the wheel)"
pane | grep -F "BEFORE-THE-VIEWER" >/dev/null && fail "the viewer's screen covers the shell's"
# Text in 24-bit colour: the viewer's text attribute 0x03 is cyan on black.
pane -e | sed -n 1p | grep -F "38;2;0;170;170" >/dev/null ||
    fail "direct colour where COLORTERM=truecolor"
# Ctrl-C is a key of the program, not an interrupt. The viewer throws away keys that wait
# behind the one it takes, so a Ctrl-End that arrives before Ctrl-C is taken goes: it is sent
# again until the viewer shows the end.
keys C-c
ended=no
for _ in 1 2 3 4 5; do
    keys C-End
    if poll_tries 30 last_text_is "line 300"; then ended=yes; break; fi
done
[ "$ended" = yes ] || fail "Ctrl-C does not end the viewer (Ctrl-End after it not taken)"
[ "$(flag alternate_on)" = 1 ] || fail "Ctrl-C does not end the viewer"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc ends the viewer with exit code 0"
pane | grep -F "BEFORE-THE-VIEWER" >/dev/null || fail "the shell's screen is back after Esc"
expect_sane "Esc"

# The screen the virtual PC boots with is the user's own terminal here: its made-up DOS prompt
# is never drawn, neither fading out at the start nor fading in at the end. Everything the
# program writes to the terminal is logged and looked through.
tmux -L "$server" pipe-pane -t e2e -o "cat >> '$work/written.log'"
start_viewer text.txt
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc ends the viewer"
# The title screen slides away to the screen the program found: the terminal's, not a made-up
# one.
keys "clear; $vexo; echo TITLE-STATUS=\$?" Enter
wait_for "vexo 1.14" || fail "the title screen comes up"
# A key pressed while the title still fades in waits in the keyboard buffer for the bar.
keys x
wait_for "TITLE-STATUS=0" || fail "a key ends the title screen"
tmux -L "$server" pipe-pane -t e2e
grep -qaF "F1" "$work/written.log" || fail "the log holds what the viewer drew"
grep -qaF 'virtual' "$work/written.log" && fail "the boot screen's banner was drawn"
grep -qaF 'C:\>' "$work/written.log" && fail "the made-up DOS prompt was drawn"
expect_sane "Esc, with the output logged"

# Every signal that ends the program gives the terminal back.
for sig in TERM INT HUP QUIT; do
    start_viewer text.txt
    pid=$(viewer_pid)
    kill -"$sig" "$pid"
    # (bash drops the rest of the command line after a child killed by SIGINT: no EXIT-STATUS)
    wait_pid_gone "$pid" || fail "the viewer ends on SIG$sig"
    pane | grep -F "BEFORE-THE-VIEWER" >/dev/null || fail "SIG$sig: the shell's screen is back"
    expect_sane "SIG$sig"
done

# Ctrl-Z stops the viewer with the terminal given back; fg takes it again and redraws.
start_viewer text.txt
keys PgDn
wait_row_match 1 "^line 24" || fail "PgDn before the stop"
keys C-z
wait_for "Stopped" || fail "Ctrl-Z stops the viewer"
expect_sane "Ctrl-Z"
keys "clear; fg" Enter
wait_flag alternate_on 1 || fail "fg takes the alternate screen again"
wait_row_match 1 "^line 24" || fail "fg redraws the viewer's screen as it was"
pane | sed -n 25p | grep -F "F1" >/dev/null || fail "fg redraws the status line"
[ "$(flag keypad_flag)" = 1 ] || fail "fg puts the keypad back into application mode"
keys PgDn
wait_row_match 1 "^line 47" || fail "keys work after fg"

# A larger terminal: the screen centred, the rest in the border colour; a smaller one: a note.
tmux -L "$server" resize-window -t e2e -x 100 -y 31
wait_row_match 4 "^ {10}line 47" || fail "the screen is centred in a 100 x 31 terminal"
pane | sed -n 28p | grep -F "F1" >/dev/null || fail "the status line is on row 28 of 31"
tmux -L "$server" resize-window -t e2e -x 70 -y 20
wait_for "vexo needs at least 80 x 24; the terminal is 70 x 20." ||
    fail "a terminal made too small gets a note"
tmux -L "$server" resize-window -t e2e -x 80 -y 25
wait_row_match 1 "^line 47" || fail "back to 80 x 25, the screen is drawn again"
pid=$(viewer_pid)
keys Escape
# (the shell went on with its command line when the job stopped: no EXIT-STATUS after fg)
wait_pid_gone "$pid" || fail "Esc ends the viewer after the resizes"
expect_sane "Esc after resizing"

# Under a program that waits for it (a script, git with vexo as its pager), Ctrl-Z stops the
# whole job, as the terminal's own Ctrl-Z would: the shell gets its prompt back, and fg
# continues them both.
keys "clear; sh -c '$vexo text.txt; echo WRAPPER-GOES-ON'" Enter
wait_row_match 1 "^line 1" || fail "the viewer comes up under a script"
keys C-z
wait_for "Stopped" || fail "Ctrl-Z stops the script with the viewer"
expect_sane "Ctrl-Z under a script"
keys "clear; fg" Enter
wait_flag alternate_on 1 || fail "fg takes the alternate screen again under a script"
wait_row_match 1 "^line 1" || fail "fg redraws the viewer under a script"
keys Escape
wait_for "WRAPPER-GOES-ON" || fail "the script goes on once the viewer ends"
expect_sane "Esc under a script"

# Standard input a pipe: the keys still come from the terminal.
keys "clear; echo BEFORE-THE-VIEWER; cat text.txt | $vexo -pipe; echo EXIT-STATUS=\$?" Enter
wait_for "F1" || fail "the viewer comes up on a pipe"
settle || true
keys PgDn
settle || true
pane | sed -n 1p | grep "^line 24" >/dev/null || fail "PgDn works with standard input a pipe"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc ends the viewer on a pipe"
expect_sane "pipe"

finish
