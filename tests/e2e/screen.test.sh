#!/usr/bin/env bash
# The viewer in GNU screen (inside a tmux pane, whose screen the test reads): the shell there
# inherited COLORTERM=truecolor, which screen 4 cannot show, so the colours come as screen's
# 256; a lone Esc quits, as screen passes it on only while no mouse reports are asked for.
#   tests/e2e/screen.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=screen
. "$(dirname "$0")/lib/tmux.sh"
command -v screen >/dev/null || fail_now "screen is not installed (scripts/dev installs it)"
session="vexo-e2e-$$"
mkdir -m 700 "$work/screens"
cleanup_more() { SCREENDIR="$work/screens" screen -S "$session" -X quit 2>/dev/null || true; }

for i in $(seq 1 200); do echo "line $i"; done >"$work/text.txt"
tmux_start_shell 100 30 COLORTERM=truecolor SHELL=/bin/bash
keys "SCREENDIR=$work/screens screen -q -c /dev/null -S $session" Enter
poll flag_is alternate_on 1 || fail_now "screen does not start"
keys "PS1='\$ '; cd $work; clear" Enter
wait_for '$' || fail_now "no shell prompt in screen"

run_in_pane "$vexo text.txt"
wait_viewer "screen"
[ "$(flag mouse_standard_flag)" = 0 ] || fail "no mouse reports asked for in screen"
# The viewer's text, attribute 0x03, cyan on black: the 256-colour entry screen can pass on.
colours=$(pane -e | sed -n 1p)
grep -qF "38;5;" <<<"$colours" || fail "the text has screen's 256 colours: $(cat -v <<<"$colours")"
grep -qF "38;2;" <<<"$colours" && fail "no direct colour in screen: $(cat -v <<<"$colours")"
keys Escape
wait_exit || fail "Esc ends the viewer in screen"
wait_for "EXIT-STATUS=0" || fail "the viewer's exit status in screen is 0"

finish
