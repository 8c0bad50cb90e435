#!/usr/bin/env bash
# The viewed file swapped for a named pipe, over and over, while the viewer starts: whichever
# it finds when it looks and when it opens, it shows the file or says that the name is no
# regular file, and it never waits in the open for a writer that does not come.
#   tests/e2e/file_swap.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=file_swap
. "$(dirname "$0")/badfiles_lib.sh"

cd "$work" || exit 1
printf 'a regular file\n' >file.txt
# Swaps the two under the name viewed.txt as fast as renames go, until it is stopped (perl:
# Debian's perl-base is always there).
perl -e '
    use POSIX qw(mkfifo);
    while (1) {
        link("file.txt", "a") unless -e "a";
        rename("a", "viewed.txt");
        mkfifo("b", 0600) unless -e "b";
        rename("b", "viewed.txt");
    }' &
swapper=$!
cleanup_more() { kill "$swapper" 2>/dev/null; }
swapping() { [ -e viewed.txt ]; }
poll swapping || fail_now "the swapping did not start"

shown=0 refused=0
for _ in $(seq 1 150); do
    rc=0
    env TMPDIR="$work/tmp" VEXO_DISPLAY=headless VEXO_KEYS="@70 Esc" \
        timeout -s KILL 60 "$vexo" viewed.txt >"$work/out" 2>"$work/err" </dev/null || rc=$?
    case $rc in
        0) shown=$((shown + 1)) ;;
        1)
            grep -qF "vexo: 'viewed.txt' does not match a regular file." "$work/err" ||
                fail "refused with another message: $(head -c 300 "$work/err")"
            refused=$((refused + 1))
            ;;
        137) fail "the viewer hung (in the open of a named pipe?)" ;;
        *) fail "exit code $rc: $(head -c 300 "$work/err")" ;;
    esac
done
kill "$swapper" 2>/dev/null
wait "$swapper" 2>/dev/null
echo "file_swap: $shown runs showed the file, $refused said it is no regular file"
[ "$shown" -gt 0 ] || fail "no run found the regular file"

finish
