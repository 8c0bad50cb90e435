#!/usr/bin/env bash
# The F1 help panel and Print Screen in a real terminal: an 80 x 25 tmux pane running a shell,
# the viewer started from it with its printer sent to a file, keys typed, the pane read back.
#   tests/e2e/help.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
name=help
. "$(dirname "$0")/lib/tmux.sh"

# The lines a printer file holds.
page_lines() { if [ -f "$1" ]; then tr -cd '\n' <"$1" | wc -c; else echo 0; fi; }
has_lines() { [ "$(page_lines "$2")" -ge "$1" ]; }
# For FILE to hold at least WANT lines. The viewer prints a page while it handles the key, so
# once it has answered a later key the page is whole, and a count taken then sees any line
# past it.
wait_lines() { poll has_lines "$1" "$2" || true; }

# Every line of the file ends in CR LF; none does.
all_crlf() { [ "$(grep -c $'\r$' "$1")" = "$(tr -cd '\n' <"$1" | wc -c)" ]; }
no_cr() { ! grep -q $'\r' "$1"; }

for i in $(seq 1 60); do printf 'line %d of the notes\n' "$i"; done >"$work/notes.txt"

tmux_start_shell

# ---- The help panel ---------------------------------------------------------------------------

keys "clear; VEXO_PRINTER=$work/page.txt $vexo notes.txt; echo VIEWER-ENDED" Enter
wait_for "line 1 of the notes" || fail "the viewer did not come up"
settle || true

keys F1
wait_for "Legal" || fail "F1 shows the help panel with its legal line"
settle || true
for text in "Move 1 Line/Column" "Beginning of Lines" "End of Lines" "Page Down" "End of Text" \
    "Search Again" "(De-)Activate Anim" "Decelerate Anim" "Scroll Lock" "Exit Viewer"; do
    pane | grep -F -- "$text" >/dev/null || fail "the help panel shows \"$text\""
done
pane | sed -n 25p | grep -F "Legal" >/dev/null || fail "the legal line is the bottom row"
pane | sed -n 1p | grep -F "line 1 of the notes" >/dev/null || fail "the text stays above the panel"

# Print Screen while the panel is up: 14 rows of text, then the panel's 11 rows.
keys F11
wait_lines 25 "$work/page.txt"
keys Escape
wait_text_gone "Legal" || fail "Esc closes the help panel"
lines=$(page_lines "$work/page.txt")
[ "$lines" = 25 ] || fail "Print Screen in the help panel printed $lines lines, want 25"
if [ -f "$work/page.txt" ]; then
    # By default the page is UTF-8 text with LF line ends: the separator row of the panel is
    # its upper half blocks.
    no_cr "$work/page.txt" || fail "a printed line ends in CR LF, not LF"
    sed -n 16p "$work/page.txt" | grep -F "▀▀▀▀▀▀▀▀" >/dev/null || fail "printed line 16 is the separator, in UTF-8"
    sed -n 24p "$work/page.txt" | grep -F "Exit Viewer" >/dev/null || fail "printed line 24 is the last key line"
    sed -n 25p "$work/page.txt" | grep -F "Legal" >/dev/null || fail "printed line 25 is the legal line"
fi
# The printer stays open for the whole run: empty the file rather than remove it.
: >"$work/page.txt"

settle || true
pane | grep -F "VIEWER-ENDED" >/dev/null && fail "Esc in the help panel ended the viewer"
pane | sed -n 1p | grep -F "line 1 of the notes" >/dev/null || fail "the viewer is back after Esc"

# ---- Print Screen while viewing ---------------------------------------------------------------

keys F11
wait_lines 25 "$work/page.txt"
keys Escape
wait_for "VIEWER-ENDED" || fail "Esc ends the viewer"
lines=$(page_lines "$work/page.txt")
[ "$lines" = 25 ] || fail "Print Screen printed $lines lines, want 25"
if [ -f "$work/page.txt" ]; then
    no_cr "$work/page.txt" || fail "a printed line ends in CR LF, not LF"
    head -1 "$work/page.txt" | grep -F "line 1 of the notes" >/dev/null || fail "the page begins with the top row"
fi

# ---- For a DOS printer: the PC's bytes with CR LF ----------------------------------------------

keys "clear; VEXO_PRINTER=$work/dos.txt VEXO_PRINTER_TEXT=cp437 $vexo notes.txt; echo VIEWER-ENDED" Enter
wait_for "line 1 of the notes" || fail "the viewer did not come up for the DOS printer"
settle || true
keys F11
wait_lines 25 "$work/dos.txt"
keys Escape
wait_for "VIEWER-ENDED" || fail "Esc ends the viewer with the DOS printer"
lines=$(page_lines "$work/dos.txt")
[ "$lines" = 25 ] || fail "Print Screen for a DOS printer printed $lines lines, want 25"
if [ -f "$work/dos.txt" ]; then
    all_crlf "$work/dos.txt" || fail "every line for a DOS printer ends in CR LF"
    # The status line's shades as code page 437 bytes (0xB0 0xB1 0xB2).
    sed -n 25p "$work/dos.txt" | grep -aF $'\xB0\xB1\xB2' >/dev/null || fail "the shades are not the PC's bytes"
fi

finish
