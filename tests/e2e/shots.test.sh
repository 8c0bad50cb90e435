#!/usr/bin/env bash
# Where VEXO_SHOTS may write: a new name, or a regular file that is not the viewed file, through
# a temporary name of its own. A device, a named pipe, a link, the viewed file, and a file
# beside the picture that happens to be named like a temporary one are left as they are, with a
# message. And thousands of shots are written as they come, not all held in memory.
#   tests/e2e/shots.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=shots
. "$(dirname "$0")/badfiles_lib.sh"

cd "$work" || exit 1
for i in $(seq 1 50); do printf 'line %d\n' "$i"; done >text.txt
sum() { sha256sum <"$1"; }
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }

# ---- Targets that must stay as they are -------------------------------------------------------

mkfifo fifo.png
ln -s text.txt link.png
mkdir folder.png
printf 'not mine\n' >kept.png.tmp
textsum=$(sum text.txt)
headless "@70 Esc" 0 text.txt  # (a run to see that the plain case works at all)
VEXO_SHOTS="70:$work/fifo.png,70:$work/link.png,70:$work/folder.png,70:$work/text.txt,70:$work/kept.png" \
    headless "@80 Esc" 0 text.txt
[ -p fifo.png ] || fail "the named pipe was replaced"
[ -L link.png ] || fail "the link was replaced"
[ -d folder.png ] || fail "the folder was replaced"
[ "$(sum text.txt)" = "$textsum" ] || fail "the viewed file was written"
[ "$(cat kept.png.tmp)" = "not mine" ] || fail "a file named like the temporary one was overwritten"
is_png kept.png || fail "the picture to a new name was not written"
for target in fifo.png link.png folder.png text.txt; do
    grep -qF "vexo: VEXO_SHOTS: $work/$target:" "$work/err" || fail "no message for $target: $(cat "$work/err")"
done
[ -z "$(find . -name '*.png.??????' -o -name 'text.txt.??????')" ] || fail "temporary files left: $(find . -name '*.??????')"
if [ "$(id -u)" = 0 ]; then
    # A device node of its own (the null device), as root can make one.
    mknod device.png c 1 3
    VEXO_SHOTS="70:$work/device.png" headless "@80 Esc" 0 text.txt
    [ -c device.png ] || fail "the device node was replaced"
fi

# An existing regular file is replaced by the picture.
printf 'old\n' >old.png
VEXO_SHOTS="70:$work/old.png" headless "@80 Esc" 0 text.txt
is_png old.png || fail "an existing regular file is not replaced by the picture"

# ---- Thousands of shots under a data limit: written as they come ---------------------------------

if ldd "$vexo" | grep libasan >/dev/null; then
    echo "note: the sanitizer build reserves more than any data limit: the limited run is skipped" >&2
else
    list=""
    for f in $(seq 100 2100); do list+="$f:$work/many/$((f % 10)).png,"; done
    mkdir many
    rc=0
    env VEXO_DISPLAY=headless VEXO_KEYS="@2200 Esc" VEXO_SHOTS="${list%,}" \
        timeout -s KILL 300 prlimit --data=$((400 << 20)) "$vexo" text.txt >"$work/out" 2>"$work/err" </dev/null || rc=$?
    [ "$rc" = 0 ] || fail "2001 shots under a data limit of 400 MB: exit code $rc: $(head -c 300 "$work/err")"
    is_png many/9.png || fail "2001 shots: the pictures are not there"
fi

finish
