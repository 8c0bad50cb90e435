#!/usr/bin/env bash
# The viewed file is never written: it is opened for reading only, and after runs that move
# everywhere, search (which recolours the found cells), wrap and print the screen, its contents,
# size, inode, modification and change times are what they were, and its directory holds the
# same entries with the same modification time.
#   tests/e2e/readonly.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=readonly
. "$(dirname "$0")/badfiles_lib.sh"

mkdir "$work/docs"
file="$work/docs/viewed.txt"
{
    for i in $(seq 1 3000); do printf 'line %d\twith a needle and a tab\n' "$i"; done
    printf '%0300d\n' 7
    printf 'form feed next\n\f\nlast line'
} >"$file"
# Read-only on disk as well; (root could still write it: the open mode is checked below).
chmod 444 "$file"
touch -d '2001-02-03 04:05:06' "$file"

facts() { stat -c '%s %i %a %Y %Z' "$1"; }
before=$(facts "$file")
sum=$(sha256sum <"$file")
entries() { find "$work/docs" -mindepth 1 -printf '%P %s %i %m %T@ %C@\n' | sort; }
listing=$(entries)
dirtime=$(stat -c %Y "$work/docs")
# Until the clock has gone on to the next second, so that a write would show in the times.
now=$(date +%s)
next_second() { [ "$(date +%s)" -gt "$now" ]; }
poll next_second || fail "the clock does not go on"

expect_untouched() {
    local what=$1
    [ "$(sha256sum <"$file")" = "$sum" ] || fail "$what: the contents changed"
    [ "$(facts "$file")" = "$before" ] ||
        fail "$what: size, inode, mode or times changed: '$(facts "$file")', were '$before'"
    [ "$(entries)" = "$listing" ] ||
        fail "$what: the directory's entries changed"
    [ "$(stat -c %Y "$work/docs")" = "$dirtime" ] || fail "$what: the directory was written"
}

# ---- Headless: every move, searches that find, wrap modes, Print Screen ------------------------

search="@70 F7 @+35 'needle' Enter @+350 F3 @+350 Ctrl-W @+350 Esc @+35 Esc"
moves="@70 PgDn Ctrl-End @+35 Ctrl-Home End Home Ctrl-Right Down*20 PrtSc @+70 Esc @+35 Esc"
for keyscript in "$search" "$moves"; do
    for wrap in "" -wc -ww; do
        VEXO_PRINTER="$work/printer.out" headless "$keyscript" 0 "$file" $wrap
        expect_untouched "headless run ${wrap:-without wrap}"
    done
done
[ -s "$work/printer.out" ] || fail "Print Screen printed nothing (the run did not get that far)"

# The name as typed in other cases, and a loose match: the same file, still untouched.
headless "@70 Esc" 0 "$work/docs/VIEWED.TXT"
headless "@70 Esc" 0 "$work/docs/veiwed.txt"
expect_untouched "names resolved by the loose passes"

# ---- In a terminal: the open mode of the file while it is viewed -------------------------------

tmux_start_shell
run_in_pane "$vexo docs/viewed.txt"
wait_viewer viewed.txt
pid=$(viewer_pid)
target=$(realpath "$file")
found=0
for fd in /proc/"$pid"/fd/*; do
    [ "$(readlink "$fd")" = "$target" ] || continue
    found=$((found + 1))
    flags=$(awk '/^flags:/ {print $2}' "/proc/$pid/fdinfo/$(basename "$fd")")
    # O_ACCMODE is the low two bits: 0 is O_RDONLY.
    [ $((8#$flags & 3)) = 0 ] || fail "the file is open with flags $flags, not read-only"
done
[ $found -ge 1 ] || fail "the viewer has no descriptor open on the file"
keys F7
wait_for "search for:" || fail "F7 opens the search panel"
keys needle Enter
wait_text_gone "search for:" || fail "the panel goes away after Enter"
settle || true
keys Escape
wait_for "EXIT-STATUS=0" || keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc ends the viewer"
expect_sane "viewing in a terminal"
expect_untouched "viewing in a terminal"

finish
