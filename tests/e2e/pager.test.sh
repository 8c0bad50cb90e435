#!/usr/bin/env bash
# vexo as the pager of the tools that call one, in an 80 x 25 tmux pane: text piped in without
# -pipe is viewed with the keys from the terminal, an empty pipe ends quietly, a terminal given
# as the pipe is refused, git's colours and man's bold and underline show as colours (seen in
# capture-pane -e) with no escape or backspace glyphs, and a file's colour escapes are control
# characters unless -R asks for its colours, and the search and Print Screen take the text
# without them.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=pager
. "$(dirname "$0")/lib/tmux.sh"

# The pane with its colours; a cell's colour shows as the SGR sequence before it.
coloured() { pane -e; }
# The SGR sequence just before the first cell of TEXT in the coloured pane, or nothing.
colour_of() { coloured | grep -oE $'\e\\[[0-9;]*m'"$1" | sed -n 1p | sed "s/$1\$//"; }
# The colour of ordinary text, from a word that is ordinary everywhere.
plain_colour() { colour_of "$1"; }

ESC=$'\e'

tmux_start_shell

# ---- cat FILE | vexo --------------------------------------------------------------------------

seq -f 'piped line %02g' 1 60 >"$work/lines.txt"
run_in_pane "cat lines.txt | $vexo"
wait_viewer "cat FILE | vexo"
pane_has "piped line 01" || fail "cat FILE | vexo: the piped text is not shown"
row 25 | grep -F "[vexo∙stdin]" >/dev/null || fail "cat FILE | vexo: the status line does not name stdin"
keys PageDown
wait_for "piped line 30" || fail "cat FILE | vexo: PgDn from the terminal did not move the text"
keys Escape
wait_for "EXIT-STATUS=0" || fail "cat FILE | vexo: Esc did not end it with exit code 0"

# ---- An empty pipe, and a terminal where a pipe should be ---------------------------------------

for command in "printf '' | $vexo" "true | $vexo -pipe"; do
    run_in_pane "$command"
    wait_exit || fail_now "an empty pipe did not end: $command"
    pane_has "EXIT-STATUS=0" || fail "an empty pipe: not exit code 0: $command"
    pane_lacks "vexo:" || fail "an empty pipe says something: $command"
    [ "$(flag alternate_on)" = 0 ] || fail "an empty pipe left the alternate screen on"
done
run_in_pane "$vexo -pipe"
wait_exit || fail_now "-pipe from a terminal did not end"
pane_has "EXIT-STATUS=1" || fail "-pipe from a terminal: not exit code 1"
pane_has "standard input is a terminal" || fail "-pipe from a terminal: no clear message"

# ---- git log with GIT_PAGER=vexo ----------------------------------------------------------------

repo="$work/repo"
git init -q "$repo" || fail_now "git init"
for subject in "first change" "second change"; do
    git -C "$repo" -c user.name=Tester -c user.email=t@example.org \
        commit -q --allow-empty -m "$subject" || fail_now "git commit"
done
run_in_pane "env GIT_PAGER=$vexo git -C $repo log"
wait_viewer "GIT_PAGER=vexo git log"
pane_has "second change" || fail "git log: the log is not shown"
pane_lacks "[33m" || fail "git log: the colour escapes show as text"
commit=$(colour_of commit)
author=$(plain_colour Author:)
[ -n "$commit" ] && [ -n "$author" ] || fail "git log: no colours in the pane: $(coloured | sed -n 1,3p)"
[ "$commit" != "$author" ] || fail "git log: the commit line is not in git's colour ($commit)"
keys Escape
wait_for "EXIT-STATUS=0" || fail "git log: Esc did not end git with exit code 0"

# ---- man with MANPAGER=vexo --------------------------------------------------------------------

cat >"$work/sample.1" <<'PAGE'
.TH SAMPLE 1
.SH NAME
sample \- a page with \fBboldword\fR and \fIunderword\fR in it
PAGE
# groff's overstrikes, and its colour escapes, whichever the formatter sends.
for sgr in overstrike escapes; do
    if [ $sgr = overstrike ]; then env="GROFF_NO_SGR=1"; else env="GROFF_SGR=1"; fi
    run_in_pane "env $env MANPAGER=$vexo man -l sample.1"
    wait_viewer "man ($sgr)"
    pane_has "NAME" || fail "man ($sgr): the page is not shown"
    pane_has "boldword and underword" || fail "man ($sgr): the text is not as formatted"
    pane_lacks "◘" || fail "man ($sgr): backspaces show as glyphs"
    pane_lacks "←" || fail "man ($sgr): escapes show as glyphs"
    text=$(plain_colour "and")
    bold=$(colour_of boldword)
    under=$(colour_of underword)
    [ -n "$text" ] && [ "$bold" != "$text" ] || fail "man ($sgr): bold not shown ($bold, $text)"
    [ -n "$under" ] && [ "$under" != "$text" ] && [ "$under" != "$bold" ] ||
        fail "man ($sgr): underline not shown in a colour of its own ($under)"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "man ($sgr): Esc did not end man with exit code 0"
done

# Overstruck text made here, as a formatter without groff writes it.
printf 'N\bNA\bAM\bME\bE plain _\bu_\bn_\bd_\be_\br\n' >"$work/struck.txt"
run_in_pane "cat struck.txt | $vexo"
wait_viewer "overstrikes"
pane_has "NAME plain under" || fail "overstrikes: the text is not shown struck"
[ "$(colour_of NAME)" != "$(plain_colour plain)" ] || fail "overstrikes: NAME is not bold"
keys Escape
wait_for "EXIT-STATUS=0" || fail "overstrikes: Esc"

# ---- The search finds the text as it shows, without the escapes ---------------------------------

{
    seq -f 'filler line %g' 1 79
    printf '%s\n' "the re${ESC}[1mdwo${ESC}[0mrd line"
    seq -f 'filler after %g' 1 40
} >"$work/search.txt"
position() { row 25 | grep -oE '[0-9]{6,7}:[0-9]{3}' | sed -n 1p; }
position_is() { [ "$(position)" = "$1" ]; }
run_in_pane "cat search.txt | $vexo"
wait_viewer "a search through colours"
keys F7
wait_for "search for:" || fail "search: F7 opens the search panel"
keys -l "redword"
keys Enter
wait_text_gone "search for:" || fail "search: the panel goes away after Enter"
# The match stands on the line the status line names.
poll_long position_is "000080:000" || fail "search: the word cut by escapes is not found: $(row 25)"
keys Escape
wait_for "EXIT-STATUS=0" || fail "search: Esc"

# ---- A file with colour escapes, with and without -R ---------------------------------------------

printf '%s\n' "${ESC}[31mredword${ESC}[0m plainword ${ESC}[2Jcleared" >"$work/colours.txt"
run_in_pane "$vexo colours.txt"
wait_viewer "a file with colours"
pane_has "←[31mredword←[0m plainword ←[2Jcleared" ||
    fail "without -R: the escapes do not show as control characters"
keys Escape
wait_for "EXIT-STATUS=0" || fail "without -R: Esc"
for option in -R -colour; do
    run_in_pane "$vexo colours.txt $option"
    wait_viewer "a file with colours, $option"
    # Other escapes than colours still show, and do nothing to the terminal.
    pane_has "redword plainword ←[2Jcleared" || fail "$option: the colours are not taken from the text"
    [ "$(colour_of redword)" != "$(plain_colour plainword)" ] || fail "$option: redword is not coloured"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "$option: Esc"
done
# Print Screen (F11) prints the text as it shows, without the escapes.
printed_has() { [ -f "$work/page.txt" ] && grep -qF -- "$1" "$work/page.txt"; }
run_in_pane "env VEXO_PRINTER=$work/page.txt $vexo colours.txt -R"
wait_viewer "Print Screen"
keys F11
poll printed_has "redword plainword" || fail "Print Screen: the line is not printed as it shows"
if printed_has "[31m"; then fail "Print Screen: the escapes are printed"; fi
keys Escape
wait_for "EXIT-STATUS=0" || fail "Print Screen: Esc"
# -plain shows a pipe's escapes as a file's.
run_in_pane "cat colours.txt | $vexo -plain"
wait_viewer "-plain"
pane_has "←[31mredword" || fail "-plain: the escapes of a pipe are decoded"
keys Escape
wait_for "EXIT-STATUS=0" || fail "-plain: Esc"

expect_sane "the pager runs"
finish
