#!/usr/bin/env bash
# Files no text viewer expects, end to end: every byte value, NULs, a 100 MB line without a line
# feed, nothing but form feeds or carriage returns, ten million lines, terminal control
# sequences, names with escape sequences in them, files that cannot be read, a directory, a
# named pipe, and files that shrink or grow while they are viewed. The program must show them or
# stop with a clear message, never crash or hang, and always give the terminal back.
#   tests/e2e/badfiles.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=badfiles
. "$(dirname "$0")/badfiles_lib.sh"

# Every kind of move, the help panel, a search that finds nothing, and Esc to end.
workout="@70 PgDn PgDn Ctrl-End @+35 PgUp Ctrl-Home End Home Ctrl-Right Ctrl-Right Ctrl-Left
         Right Left j k l h Ctrl-PgDn Ctrl-PgUp Down*30 Up*30 F1 @+70 Esc @+70
         F7 @+35 'no such text' Enter @+700 Esc @+70 Esc @+70 Esc @+70 Esc"

cd "$work" || exit 1

# ---- The contents: headless runs, fast, every way of moving ------------------------------------

allbytes() { for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done; }
for _ in $(seq 1 64); do allbytes; done >allbytes.bin
head -c 1000000 /dev/zero >nuls.bin
head -c 100000000 /dev/zero | tr '\0' 'x' >longline.txt
head -c 300000 /dev/zero | tr '\0' '\f' >formfeeds.txt
head -c 300000 /dev/zero | tr '\0' '\r' >returns.txt
seq 1 10000000 >tenmillion.txt
{
    printf 'Before the sequences\n'
    printf '\033]0;SET-BY-FILE\007\033]2;SET-BY-FILE\033\\\n'
    printf 'bell\007\007 and clear:\033[2J\033[H\033c\n'
    printf '\033[31mred\033[0m \033[?1049l\033[?25l \033P+q544e\033\\ \233 8-bit CSI\n'
    printf 'After the sequences\n'
} >controls.txt
printf 'one line, no line feed' >noeol.txt
printf '\n' >onelf.txt

for f in allbytes.bin nuls.bin longline.txt formfeeds.txt returns.txt tenmillion.txt \
    controls.txt noeol.txt onelf.txt; do
    headless "$workout" 0 "$f"
    for wrap in -wc -ww; do headless "@70 Ctrl-End @+35 Ctrl-Home PgDn @+35 Esc" 0 "$f" "$wrap"; done
done

# A file of 0 bytes: nothing to view, exit code 0 with a note.
: >empty.txt
headless "@70 Esc" 0 empty.txt
last_error | grep "0 bytes" >/dev/null || fail "an empty file gets a note: '$(last_error)'"

# ---- Files that cannot be viewed: a clear message and exit code 1 ------------------------------

mkdir -p dironly/adir
headless "@70 Esc" 1 dironly/adir
last_error | grep -E "^vexo: .*dironly/adir" >/dev/null || fail "a directory: '$(last_error)'"

mkfifo fifo.txt
headless "@70 Esc" 1 fifo.txt
last_error | grep -F "vexo: 'fifo.txt' does not match a regular file." >/dev/null ||
    fail "a named pipe: '$(last_error)'"

printf 'secret\n' >locked.txt
chmod 000 locked.txt
if [ "$(id -u)" != 0 ]; then
    headless "@70 Esc" 1 locked.txt
    last_error | grep -F "Permission denied" >/dev/null || fail "an unreadable file: '$(last_error)'"
elif command -v setpriv >/dev/null; then
    # Root reads anything: the same file as a user without rights to it. The program is run
    # from a copy in the work folder, which that user can reach wherever the checkout lies.
    chmod 755 "$work"
    install -m 755 "$vexo" "$work/vexo-as-nobody"
    rc=0
    setpriv --reuid=65534 --regid=65534 --clear-groups env VEXO_DISPLAY=headless \
        VEXO_KEYS="@70 Esc" TMPDIR=/tmp timeout -s KILL 60 "$work/vexo-as-nobody" "$work/locked.txt" \
        >"$work/out" 2>"$work/err" || rc=$?
    [ $rc = 1 ] || fail "an unreadable file: exit code $rc, want 1"
    last_error | grep -F "Permission denied" >/dev/null || fail "an unreadable file: '$(last_error)'"
else
    echo "note: running as root without setpriv: the unreadable file is not tried" >&2
fi
# A file that even root cannot open for reading: a write-only attribute of the kernel.
wronly=$(find /sys/devices -maxdepth 4 -type f -perm 0200 -name rescan -print -quit 2>/dev/null)
if [ -n "$wronly" ]; then
    headless "@70 Esc" 1 "$wronly"
    last_error | grep -F "Permission denied" >/dev/null || fail "a write-only file ($wronly): '$(last_error)'"
fi
# A file that says it has no bytes is read to its end all the same (the files of /proc have
# their text only when read); one that then fails to read says so.
headless "@70 Esc" 1 /proc/self/mem
last_error | grep -F "vexo: /proc/self/mem: Input/output error" >/dev/null ||
    fail "a file that fails to read: '$(last_error)'"

# ---- In a terminal: what is shown, and the terminal given back --------------------------------

tmux_start_shell

# Control sequences in the text are shown as code page 437 glyphs and never reach the terminal.
run_in_pane "$vexo controls.txt"
wait_viewer controls.txt
screen=$(pane)
grep -qF "Before the sequences" <<<"$screen" || fail "the text before the sequences is shown"
grep -qF "After the sequences" <<<"$screen" || fail "the text after the sequences is shown"
grep -qF "←]0;SET-BY-FILE•←]2;SET-BY-FILE←\\" <<<"$screen" ||
    fail "the title sequences are shown as glyphs (← for ESC, • for BEL)"
grep -qF "bell•• and clear:←[2J←[H←c" <<<"$screen" || fail "bell and clear screen shown as glyphs"
grep -qF "←[31mred←[0m ←[?1049l←[?25l" <<<"$screen" || fail "colour and mode sequences shown as glyphs"
[ "$(flag pane_title)" = untouched-title ] || fail "the text changed the title to '$(flag pane_title)'"
[ "$(flag alternate_on)" = 1 ] || fail "the text left the alternate screen"
[ "$(flag window_bell_flag)" = 0 ] || fail "the text rang the bell"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after the control sequences"
expect_sane "control sequences in the text"

# A file name with escape sequences: the status line shows glyphs, the terminal is untouched.
evil=$'e\e]2;OWNED\a.txt'
printf 'evil name\n' >"$evil"
run_in_pane "$vexo e?]2*"
wait_viewer "a name with escape sequences"
pane | sed -n 25p | grep -F "[vexo∙e←]2;OWNED" >/dev/null || fail "the status line shows the name as glyphs"
[ "$(flag pane_title)" = untouched-title ] || fail "the name changed the title to '$(flag pane_title)'"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after the name with escape sequences"
expect_sane "a name with escape sequences"

# The same in a message on standard error: the name as typed, its control characters escaped.
keys "clear; $vexo \$'zz\\e]2;PWNED\\a\\e[2Jq'; echo EXIT-STATUS=\$?" Enter
wait_for "EXIT-STATUS=1" || fail "a missing name with escape sequences ends with exit code 1"
[ "$(flag pane_title)" = untouched-title ] || fail "the message changed the title to '$(flag pane_title)'"
pane | grep -F 'vexo: Unable to find a file matching "zz\033]2;PWNED\007\033[2Jq".' >/dev/null ||
    fail "the message shows the control characters escaped"
expect_sane "a message with escape sequences"

# Ten million lines: the end of the text is the line 10000000.
run_in_pane "$vexo tenmillion.txt"
wait_viewer tenmillion.txt
keys C-End
# The load behind the end takes a while (the spinner turns meanwhile).
wait_for "[10000000:000]" || fail "the status line counts 10000000 lines"
wait_last_text 10000000 || fail "Ctrl-End shows the line 10000000 last"
keys C-Home
# Line 1 on the margin row (the fourth), three empty rows above it.
wait_row 4 1 || fail "Ctrl-Home puts the line 1 on the margin row"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after ten million lines"
expect_sane "ten million lines"

# Messages of the start-up in a terminal: the terminal stays as it was.
run_in_pane "$vexo dironly/adir"
wait_for "EXIT-STATUS=1" || fail "a directory ends with exit code 1 in a terminal"
expect_sane "a directory"
run_in_pane "$vexo fifo.txt"
wait_for "EXIT-STATUS=1" || fail "a named pipe ends with exit code 1 in a terminal"
expect_sane "a named pipe"

# A file that shrinks to nothing while it is viewed: the rest shows empty, no crash.
seq 1 2000000 >shrinks.txt
run_in_pane "$vexo shrinks.txt"
wait_viewer shrinks.txt
: >shrinks.txt
keys C-End
settle || true
keys PgUp C-Home PgDn
settle || true
[ "$(flag alternate_on)" = 1 ] || fail "the viewer ended when its file shrank to 0"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after the file shrank"
expect_sane "a file that shrank"

# A file that grows while it is viewed: what was there at the start is viewed.
seq 1 100 >grows.txt
run_in_pane "$vexo grows.txt"
wait_viewer grows.txt
seq 101 300000 >>grows.txt
keys C-End
settle || true
[ "$(flag alternate_on)" = 1 ] || fail "the viewer ended when its file grew"
wait_last_text 100 || fail "Ctrl-End on a growing file shows the end it had at the start"
keys Escape
wait_for "EXIT-STATUS=0" || fail "Esc after the file grew"
expect_sane "a file that grew"

finish
