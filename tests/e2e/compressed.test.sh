#!/usr/bin/env bash
# Compressed files in the real program, in an 80 x 25 tmux pane: a known text compressed with
# gzip, xz, bzip2 and zstd is shown as the text, known by its first bytes whatever its name,
# with the file's own name in the status line; a damaged one shows what came before the damage
# and says where it is; nothing is left in TMPDIR.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=compressed
. "$(dirname "$0")/lib/tmux.sh"

nothing_left() { [ -z "$(find "$work/tmp" -mindepth 1 2>/dev/null)" ]; }
status_row() { row 25; }
status_matches() { status_row | grep -E -- "$1" >/dev/null; }

seq -f 'known line %g' 1 30000 >"$work/known.txt"
gzip -c "$work/known.txt" >"$work/known.gz"
xz -c "$work/known.txt" >"$work/known.xz"
bzip2 -c "$work/known.txt" >"$work/known.bz2"
zstd -q -c "$work/known.txt" >"$work/known.zst"
# The content decides, not the name.
cp "$work/known.gz" "$work/gzipped.txt"
printf 'plain text in a file called .gz\n' >"$work/plain.gz"

tmux_start_shell

for file in known.gz known.xz known.bz2 known.zst gzipped.txt; do
    run_in_pane "$vexo $file"
    wait_viewer "$file"
    pane_has "known line 1" || fail "$file: the text is not shown"
    status_row | grep -F "[vexo∙$file]" >/dev/null || fail "$file: the status line does not name it: $(status_row)"
    holds_nameless_copy "$(viewer_pid)" || fail "$file: the text is not read through a nameless copy"
    keys C-End
    # The whole text decompressed and read: what a busy machine slows down most.
    poll_long pane_has "known line 30000" || fail "$file: End of Text does not reach the last line"
    poll_long status_matches '\[030000:000\]' || fail "$file: the last line is not line 30000: $(status_row)"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "$file: Esc"
    pane_lacks "vexo:" || fail "$file: a message on the way out: $(pane | grep vexo:)"
    nothing_left || fail "$file: something of the copy is left in TMPDIR"
done

run_in_pane "$vexo plain.gz"
wait_viewer plain.gz
pane_has "plain text in a file called .gz" || fail "a plain file named .gz is not shown as it is"
keys Escape
wait_for "EXIT-STATUS=0" || fail "plain.gz: Esc"

# Cut short: what came before the cut is shown, and the damage is named.
head -c 30000 "$work/known.gz" >"$work/cut.gz"
run_in_pane "$vexo cut.gz"
wait_viewer cut.gz
pane_has "known line 1" || fail "cut.gz: the text before the damage is not shown"
poll_long pane_has "gzip data damaged" || fail "cut.gz: no message in the status line: $(status_row)"
keys C-End
settle || true
pane_lacks "known line 30000" || fail "cut.gz shows more than it holds"
keys Escape
wait_for "EXIT-STATUS=0" || fail "cut.gz: Esc"
pane_has "vexo: cut.gz: input stopped: gzip data damaged after" ||
    fail "cut.gz: the damage is not told once the screen is given back"

# A member whose bytes decode but do not match its trailer: the text is shown, and the damage
# is named as for a file cut short. One stored block, so that the changed digit decodes.
python3 - "$work" <<'PY'
import gzip, struct, sys
work = sys.argv[1]
text = b"".join(b"payment line %d\n" % i for i in range(1, 200)) + b"you owe me 100 dollars\n"
stored = gzip.compress(text, compresslevel=0)
open(work + "/crc.gz", "wb").write(stored.replace(b"100 dollars", b"900 dollars"))
packed = gzip.compress(text)
open(work + "/length.gz", "wb").write(packed[:-4] + struct.pack("<I", len(text) + 1))
open(work + "/text-size", "w").write(str(len(text)))
PY
for file in crc.gz length.gz; do
    run_in_pane "$vexo $file"
    wait_viewer "$file"
    pane_has "payment line 1" || fail "$file: the text before the damage is not shown"
    poll_long pane_has "gzip data damaged" || fail "$file: no message in the status line: $(status_row)"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "$file: Esc"
    pane_has "vexo: $file: input stopped: gzip data damaged after $(cat "$work/text-size") bytes" ||
        fail "$file: the damage is not told once the screen is given back"
done

# Damaged from the start: the format's header, then bytes no decoder takes. Nothing to show: a
# clear message and exit code 1.
gzip -c <"$work/known.txt" >"$work/nameless.gz"  # a header of 10 bytes, without a file name
ones() { head -c 4000 /dev/zero | tr '\0' '\377'; }
{ head -c 10 "$work/nameless.gz"; ones; } >"$work/broken.gz"
{ head -c 12 "$work/known.xz"; ones; } >"$work/broken.xz"
{ head -c 10 "$work/known.bz2"; ones; } >"$work/broken.bz2"
{ head -c 4 "$work/known.zst"; ones; } >"$work/broken.zst"
for kind in gzip:gz xz:xz bzip2:bz2 zstd:zst; do
    file=broken.${kind#*:}
    run_in_pane "$vexo $file 2>&1"
    wait_exit || fail "$file: the viewer did not end"
    pane_has "EXIT-STATUS=1" || fail "$file: not exit code 1"
    pane | grep -E "^vexo: $file: ${kind%%:*} data damaged after 0 bytes: ." >/dev/null ||
        fail "$file: no clear message: $(pane | grep vexo: | sed -n 1p)"
    nothing_left || fail "$file: something of the copy is left in TMPDIR"
done

# A header whose file name never ends: damage, told early, whatever the length of the file.
{ printf '\037\213\010\010\000\000\000\000\000\003'; head -c 3000000 /dev/zero | tr '\0' 'n'; } >"$work/endless-name.gz"
run_in_pane "$vexo endless-name.gz 2>&1"
wait_exit || fail "endless-name.gz: the viewer did not end"
pane_has "EXIT-STATUS=1" || fail "endless-name.gz: not exit code 1"
pane | grep -E "^vexo: endless-name.gz: gzip data damaged after 0 bytes: .*(name|comment)" >/dev/null ||
    fail "endless-name.gz: no clear message: $(pane | grep vexo: | sed -n 1p)"

# No bytes compressed: an empty file like any other, not damage.
for tool in "gzip -c" "xz -c" "bzip2 -c" "zstd -q -c"; do
    file=empty.${tool%% *}
    printf '' | $tool >"$work/$file"
    run_in_pane "$vexo $file 2>&1"
    wait_exit || fail "$file: the viewer did not end"
    pane_has "EXIT-STATUS=0" || fail "$file: not exit code 0"
    pane_has "vexo: File has 0 bytes." || fail "$file: not told as an empty file: $(pane | grep vexo: | sed -n 1p)"
    nothing_left || fail "$file: something of the copy is left in TMPDIR"
done

finish
