#!/usr/bin/env bash
# The pipe check on a small tree of its own: quiet on the ways of reading a whole output, and
# naming the file and line of each pipe into a reader that stops early.
#   tests/layout/shell_pipes_test.sh
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/shell_pipes.sh"
tree=$(mktemp -d /tmp/vexo-shell-pipes.XXXXXX)
trap 'rm -rf "$tree"' EXIT
failed=0

# put FILE LINE...: a script of the given lines
put() {
    local file=$1
    shift
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$@" >"$tree/$file"
}

# Pipes that read to the end, early readers that read no pipe, and pipes that are only text.
put tests/e2e/fine.test.sh \
    '#!/usr/bin/env bash' \
    'set -euo pipefail' \
    'pane | grep -F "F1" >/dev/null || fail "no status line"' \
    'grep -q "F1" <<<"$(pane)" || fail "no status line"' \
    'text=$(pane); grep -qE "^line 1" <<<"$text"' \
    'grep -q needle "$work/file" || true' \
    'head -1 "$work/page.txt" | grep -F "line 1" >/dev/null' \
    'pane | sed -n 1p | grep -x "line 1" >/dev/null' \
    'a || grep -q b file' \
    'keys "stty -a | grep -q echo; yes | head -c 1k" Enter' \
    "fail 'no \$(pane | grep -q x) here'" \
    '# pane | grep -q F1 is what a comment may say' \
    'echo "$#" ${#x} # pane | head -1' \
    'n=$((64 << 20))' \
    'cat >"$work/v" <<EOF' \
    'pane | grep -q F1' \
    'EOF' \
    "cat >\"\$work/w\" <<-'END'" \
    '	yes | head -1' \
    '	END' \
    'case $1 in a|b) pane | grep -c x ;; esac'
put scripts/tool \
    '#!/usr/bin/env bash' \
    'pane | tail -n 1 | grep -F x >/dev/null'
# Not a script: no shebang, no .sh.
put scripts/notes.txt 'pane | grep -q x'

out=$(bash "$check" "$tree")
rc=$?
if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "FAIL: pipes that read their whole input were refused (exit $rc):"
    echo "$out"
    failed=1
fi

# FILE|LINE|TEXT: a pipe that ends early, and the line of the file the check must name (the
# text follows a first line, the shebang).
bad=(
    'tests/e2e/a.test.sh|2|pane | grep -qF "F1" || fail x'
    'tests/e2e/lib/b.sh|2|pane_has() { pane | grep -qF -- "$1"; }'
    'tests/c.sh|2|ldd "$vexo" |& grep --quiet libasan'
    'tests/d.sh|2|x=$(pgrep -P "$pid" -x bash | head -1)'
    'tests/e.sh|2|fail "no message: $(pane | grep -m1 vexo:)"'
    'tests/f.sh|2|find . -name "*.txt" | grep -l x'
    'tests/g.sh|2|if pane | sed -n 1p | grep -q "^line"; then :; fi'
    $'tests/h.sh|2|pane -e |\n    head -1 | grep -F x >/dev/null'
    $'tests/i.sh|3|grep -q x <<<"abc"\npane | grep -q x\nabc'
    $'tests/k.sh|3|n=$((1 << shift))\npane | grep -q x\nshift'
    $'tests/j.sh|5|cat <<-EOF\n\tpane | grep -q x\n\tEOF\npane | head -1'
    'scripts/run|2|dpkg-query -W "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")'
    'bench/soak|2|until screen | grep -qE -- "$regex"; do sleep 0.1; done'
)
for entry in "${bad[@]}"; do
    file=${entry%%|*}
    line=${entry#*|}
    line=${line%%|*}
    text=${entry#*|*|}
    put "$file" '#!/usr/bin/env bash' "$text"
    out=$(bash "$check" "$tree")
    rc=$?
    if [ $rc -ne 1 ] || [ "$(wc -l <<<"$out")" -ne 1 ] || [[ "$out" != "$file:$line: "* ]]; then
        echo "FAIL: '$text' in $file (exit $rc):"
        echo "$out"
        failed=1
    fi
    rm -f "$tree/$file"
done

[ $failed -eq 0 ] && echo "layout.shell_pipes_check: all checks passed"
exit $failed
