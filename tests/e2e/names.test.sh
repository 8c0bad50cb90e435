#!/usr/bin/env bash
# File names and typed text in the PC's characters, in an 80 x 25 tmux pane: a UTF-8 file name
# shows its letters in the status line and in the CORRECT? prompt, a name without extension
# shows without a dot, and a word with an accent typed in the terminal is found and recoloured.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=names
. "$(dirname "$0")/lib/tmux.sh"

status_row() { row 25; }

# The text in code page 437, as a DOS file has it: é is 0x82.
{
    for i in $(seq 1 10); do echo "line $i"; done
    printf 'Guitar by Andr\202s Segovia, line 11\n'
    for i in $(seq 12 40); do echo "line $i"; done
} >"$work/café.txt"
cp "$work/café.txt" "$work/GPL-3"
cp "$work/café.txt" "$work/日本.txt"
cp "$work/café.txt" "$work/été.txt"

tmux_start_shell

# ---- The status line ----------------------------------------------------------------------------

for pair in "café.txt:café.txt" "GPL-3:GPL-3" "日本.txt:■■■■.txt"; do
    file=${pair%%:*} shown=${pair#*:}
    run_in_pane "$vexo $file"
    wait_viewer "$file"
    status_row | grep -F -- "-=≡[vexo∙$shown]≡=-" >/dev/null ||
        fail "$file: the status line shows '$(status_row)', want the name $shown"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "$file: Esc"
done

# ---- The prompt ---------------------------------------------------------------------------------

# All the letters of été.txt, in another order (téé): the candidate is put to the user.
run_in_pane "$vexo téé"
wait_for "CORRECT?>" || fail "no prompt for téé"
pane | grep -F "vexo: CORRECT?> \"été.txt\" (Y/n)" >/dev/null || fail "the prompt does not show été.txt"
keys y
wait_viewer "été.txt after the prompt"
status_row | grep -F "[vexo∙été.txt]" >/dev/null || fail "été.txt is not the file viewed"
keys Escape
wait_for "EXIT-STATUS=0" || fail "été.txt: Esc"

# ---- A word with an accent, typed ----------------------------------------------------------------

# The colours the pane gives a word of the line with the accent: the SGR sequence before it.
colour_of() { pane -e | grep -a "Segovia" | grep -ao $'\e\\[[0-9;]*m'"$1" | sed -n 1p | sed "s/$1\$//"; }

run_in_pane "$vexo café.txt"
wait_viewer "café.txt for the search"
pane_has "Guitar by Andrés Segovia" || fail "the line with the accent is not shown as Andrés"
[ "$(colour_of Andrés)" = "$(colour_of Guitar)" ] || fail "Andrés is coloured apart before the search"
keys F7
wait_for "search for:" || fail "F7 opens the search panel"
keys -l "Andrés"
keys Enter
wait_text_gone "search for:" || fail "the panel goes away after Enter"
settle || true
found=$(colour_of Andrés)
[ -n "$found" ] && [ "$found" != "$(colour_of Guitar)" ] ||
    fail "Andrés typed in the terminal is not found and recoloured"
keys Escape
wait_for "EXIT-STATUS=0" || fail "the search run: Esc"

finish
