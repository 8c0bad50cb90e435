#!/usr/bin/env bash
# UTF-8 text in an 80 x 25 tmux pane: a Debian changelog shows its letters with accents, its
# dashes and apostrophes as their look-alikes, and a word with an accent typed in the terminal
# is found and recoloured; -cp437 shows the same file byte by byte as before; a file of code page 437 box
# drawing shows its frame as it always did.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=utf8
. "$(dirname "$0")/lib/tmux.sh"

cp "$(dirname "$0")/fixtures/changelog.Debian" "$work/changelog.Debian"
# A frame in the PC's own box drawing bytes, as a DOS program drew it.
printf '\311\315\315\315\315\273\n\272 ok \272\n\310\315\315\315\315\274\n' >"$work/frame.txt"

tmux_start_shell

# ---- The changelog read as UTF-8, as it is detected ---------------------------------------------

run_in_pane "$vexo changelog.Debian"
wait_viewer "the changelog"
pane_has "  [ Sébastien Villemot ]" || fail "é shows as its own letter"
pane_has "    - drop some uses of dh-exec (but the latter is still needed for renaming)" ||
    fail "the em dash shows as a dash, and the line keeps its columns"
pane_has "  * debian/rules: simplify using debhelper 12.8's execute_{before,after}_* rules" ||
    fail "the apostrophe shows as one"
pane_has " -- Sébastien Villemot <sebastien@debian.org>  Thu, 02 Apr 2020 11:56:31 +0200" ||
    fail "the last line shows its letter with the accent"

# The word typed in the terminal is found and recoloured: the colours the pane gives a word of
# a line with the name, the SGR sequence before it.
colour_of() { pane -e | grep -a "Villemot" | sed -n 1p | grep -ao $'\e\\[[0-9;]*m'"$1" | sed -n 1p | sed "s/$1\$//"; }
[ "$(colour_of Sébastien)" = "$(colour_of Villemot)" ] || fail "Sébastien is coloured apart before the search"
keys F7
wait_for "search for:" || fail "F7 opens the search panel"
keys -l "Sébastien"
keys Enter
wait_text_gone "search for:" || fail "the panel goes away after Enter"
settle || true
found=$(colour_of Sébastien)
[ -n "$found" ] && [ "$found" != "$(colour_of Villemot)" ] ||
    fail "Sébastien typed in the terminal is not found and recoloured"
keys Escape
wait_for "EXIT-STATUS=0" || fail "the changelog: Esc"

# ---- The same file byte by byte ------------------------------------------------------------------

run_in_pane "$vexo changelog.Debian -cp437"
wait_viewer "the changelog with -cp437"
pane_has "  [ S├⌐bastien Villemot ]" || fail "-cp437 shows the bytes of é as two characters"
pane_lacks "Sébastien" || fail "-cp437 decodes nothing"
keys Escape
wait_for "EXIT-STATUS=0" || fail "-cp437: Esc"

# ---- Code page 437 box drawing -------------------------------------------------------------------

run_in_pane "$vexo frame.txt"
wait_viewer "the frame"
pane_has "╔════╗" || fail "the frame's top shows as box drawing"
pane_has "║ ok ║" || fail "the frame's sides show as box drawing"
pane_has "╚════╝" || fail "the frame's bottom shows as box drawing"
keys Escape
wait_for "EXIT-STATUS=0" || fail "the frame: Esc"

finish
