#!/usr/bin/env bash
# Memory under limits, end to end: a far heap asked larger than the process may have is cut to
# a share of what it has, and a sparse file of 8 TiB costs what has been read of it, not what
# its length tells of. Each run has an address space limit of its own (prlimit, as ulimit -v).
#   tests/e2e/memory_limits.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=memory_limits
. "$(dirname "$0")/badfiles_lib.sh"

if ldd "$vexo" | grep libasan >/dev/null; then
    echo "note: the sanitizer build reserves more address space than any limit: skipped" >&2
    finish
    exit $?
fi

cd "$work" || exit 1
mkdir -p tmp

# A headless run under an address space limit: limited BYTES KEYS WANT-EXIT FILE [VARIABLES...]
limited() {
    local bytes=$1 keyscript=$2 want=$3 file=$4
    shift 4
    local rc=0
    env TMPDIR="$work/tmp" VEXO_DISPLAY=headless VEXO_KEYS="$keyscript" "$@" \
        timeout -s KILL 300 prlimit --as="$bytes" "$vexo" "$file" >out 2>err </dev/null || rc=$?
    [ "$rc" = "$want" ] || fail "$file under an address space of $((bytes >> 20)) MB ($*): exit code $rc, want $want: $(head -c 400 err)"
}

# ---- VEXO_FARHEAP beyond the limit: the heap is cut, the file shown to its end ------------------

# 40 MB of text: 80 MB of cells, more than the limit leaves beside the program's own 60 MB.
awk 'BEGIN { for (i = 1; i <= 800000; i++) printf "line %d of a long text, with some words after it\n", i }' >long.txt
limit=$((120 << 20))
for heap in 1024g 1g; do
    rm -f page.txt
    limited $limit "@70 Ctrl-End @+70 PrtSc @+70 Esc" 0 long.txt VEXO_FARHEAP=$heap VEXO_PRINTER="$work/page.txt"
    grep -q "line 800000 of a long text" page.txt 2>/dev/null ||
        fail "VEXO_FARHEAP=$heap under the limit: the last page was not shown (printed: $(head -c 200 page.txt 2>/dev/null))"
    [ ! -s err ] || fail "VEXO_FARHEAP=$heap under the limit: messages: $(head -c 400 err)"
done

# ---- A sparse file of 8 TiB: the block table follows what has been read ------------------------

truncate -s 8T sparse.bin || fail "no sparse file of 8 TiB here"
if [ -f sparse.bin ]; then
    limited $limit "@70 PgDn @+70 PgDn @+70 Esc" 0 sparse.bin
    [ ! -s err ] || fail "8 TiB sparse file: messages: $(head -c 400 err)"
    rm -f sparse.bin
fi

finish
