#!/usr/bin/env bash
# A session traced with strace -f: Print Screen to a printer file, the help panel, a search.
# The viewed file is never written: no open of it for writing, no write, truncation or shared
# writable mapping through any of its descriptors, no rename or removal of it. Every open of
# the program is close-on-exec, so no descriptor reaches a program it starts; the exceptions
# are libraries that open without it (the terminal library reading the terminal database, a
# sanitizer runtime reading /proc/self), whose descriptors are checked to be closed again
# before any process is started.
#   tests/e2e/traced_session.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=traced_session
. "$(dirname "$0")/lib/tmux.sh"

command -v strace >/dev/null || fail_now "strace is missing (scripts/dev installs it)"
if ! strace -f -o /dev/null true 2>/dev/null; then
    echo "note: strace cannot trace here (ptrace is not allowed): skipped" >&2
    finish
fi

for i in $(seq 1 300); do
    if [ "$i" = 200 ]; then echo "the haystack's needle"; else printf 'line %d of the text\n' "$i"; fi
done >"$work/text.txt"
viewed=$(realpath "$work/text.txt")
sum=$(sha256sum <"$viewed")

tmux_start_shell 80 25 "VEXO_PRINTER=$work/page.txt"
# LeakSanitizer cannot work under ptrace: a sanitizer build runs without it here.
leaks=""
[ "$sanitized" = 1 ] && leaks="env ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0"
run_in_pane "$leaks strace -f -y -o $work/trace $vexo text.txt"
wait_viewer "under strace"

keys F11
poll test -s "$work/page.txt" || fail "Print Screen printed nothing"
keys F1
wait_for "Legal" || fail "F1 shows the help panel"
settle || true
keys Escape
wait_text_gone "Legal" || fail "Esc closes the help panel"
settle || true  # keys that come while the panel slides away are dropped
keys F7
wait_for "search for:" || fail "F7 opens the search panel"
keys -l "needle"
keys Enter
wait_for "the haystack's needle" || fail "the search does not show the line it found"
keys Escape
wait_exit || fail "the viewer did not end"
pane | grep "EXIT-STATUS=0" >/dev/null || fail "the viewer ended with $(pane | grep -o 'EXIT-STATUS=[0-9]*')"
grep -q "line 1 of the text" "$work/page.txt" || fail "the printed page is not the screen"
[ "$(sha256sum <"$viewed")" = "$sum" ] || fail "the viewed file changed"
[ -s "$work/trace" ] || fail_now "no trace"

# ---- The trace ----------------------------------------------------------------------------------

# The sanitizer runtime reads /proc/self/maps and the like without O_CLOEXEC.
library=""
[ "$sanitized" = 1 ] && library='"/proc/self/'
findings=$(awk -v viewed="$viewed" -v library="$library" -f "$(dirname "$0")/lib/trace_findings.awk" "$work/trace")
[ -z "$findings" ] || fail "in the trace:"$'\n'"$(head -n 20 <<<"$findings")"
grep -qE "^[0-9]+ +openat\(.*\"$viewed\"|<$viewed>" "$work/trace" || fail "the trace never shows the viewed file opened (a wrong path?)"

finish
