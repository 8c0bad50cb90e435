#!/usr/bin/env bash
# Terminal types the cell display cannot take at their word: TERM=dumb, a type the system does
# not know, one without colours, none at all. A terminal that answers the display's questions
# (tmux does) is one that can, whatever TERM says; one that answers nothing (a bare
# pseudo-terminal from script(1)) is refused with a message saying what is needed, before
# anything is drawn.
#   tests/e2e/term_types.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=term_types
. "$(dirname "$0")/lib/tmux.sh"

printf 'the text itself\nline two\n' >"$work/text.txt"

# ---- A terminal that answers nothing ----------------------------------------------------------

# refused TERM SHORTFALL: run in a pseudo-terminal that never answers; the run must end with
# exit code 1 and the message, having drawn nothing (no alternate screen, no colours).
refused() {
    local type=$1 shortfall=$2 out=$work/refused.out code=0
    if [ "$type" = "(unset)" ]; then
        env -u TERM VEXO_DISPLAY=terminal timeout 20 script -qec "'$vexo' '$work/text.txt'" /dev/null \
            </dev/null >"$out" 2>&1 || code=$?
    else
        env TERM="$type" VEXO_DISPLAY=terminal timeout 20 script -qec "'$vexo' '$work/text.txt'" /dev/null \
            </dev/null >"$out" 2>&1 || code=$?
    fi
    [ "$code" = 1 ] || fail "TERM $type: exit code $code, want 1"
    tr -d '\r' <"$out" | grep -xF "vexo: the terminal display needs a terminal that moves the cursor and shows colours (xterm and most terminals do); $shortfall, and the terminal did not answer as one that can. Use such a terminal with TERM set to its type, or VEXO_DISPLAY=window." >/dev/null ||
        fail "TERM $type: the message says what is needed and why: $(cat -v "$out")"
    grep -qaF $'\e[?1049h' "$out" && fail "TERM $type: the screen was taken over"
    grep -qaF $'\e[38;' "$out" && fail "TERM $type: colours were sent"
    grep -qaF "the text itself" "$out" && fail "TERM $type: the text was drawn"
    return 0
}

refused dumb "TERM=dumb cannot move the cursor"
refused no-such-terminal-type "TERM=no-such-terminal-type is not a terminal type known here"
refused vt100 "TERM=vt100 shows no colours"
refused "(unset)" "TERM is not set"

# A type that is fit needs no answer.
code=0
env TERM=xterm-256color VEXO_DISPLAY=terminal VEXO_TERMINAL=cells timeout 20 \
    script -qec "'$vexo' '$work/text.txt'" /dev/null </dev/null >"$work/fit.out" 2>&1 || code=$?
grep -qaF $'\e[?1049h' "$work/fit.out" || fail "TERM=xterm-256color: the viewer takes the screen (exit $code)"

# ---- A terminal that answers ------------------------------------------------------------------

for type in dumb no-such-terminal-type vt100; do
    tmux_start_shell 80 25
    keys "clear; TERM=$type; $vexo text.txt; echo EXIT-STATUS=\$?" Enter
    wait_viewer "TERM=$type in tmux"
    pane | grep "^the text itself" >/dev/null || fail "TERM=$type in tmux: the text is shown"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "TERM=$type in tmux: Esc ends the viewer"
    pane | grep -F "needs a terminal" >/dev/null && fail "TERM=$type in tmux: refused"
    keys "TERM=xterm-256color" Enter
    expect_sane "TERM=$type in tmux"
done

finish
