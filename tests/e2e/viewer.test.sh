#!/usr/bin/env bash
# The viewer in a real terminal, as a user meets it: an 80 x 25 tmux pane running a shell, the
# program started from it, keys typed, the pane's text read back.
#   tests/e2e/viewer.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
work=$(mktemp -d /tmp/vexo-e2e-viewer.XXXXXX)
server="vexo-e2e-viewer-$$"
failures=0

cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    # The pane's shell may still be writing into its home as the server goes down.
    sleep 0.2
    rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- pane ---" >&2
    pane >&2 || true
    echo "------------" >&2
    failures=$((failures + 1))
}

pane() { tmux -L "$server" capture-pane -p -t e2e; }
keys() { tmux -L "$server" send-keys -t e2e "$@"; }
bottom() { pane | sed -n 25p; }
top() { pane | sed -n 1p; }

# Waits up to 10 s for the pane to contain the text (fixed string).
wait_for() {
    local text=$1
    for _ in $(seq 1 100); do
        pane | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    return 1
}

# Waits until the pane stops changing (a smooth scroll or a fade has finished).
settle() {
    local before after
    before=$(pane)
    for _ in $(seq 1 50); do
        sleep 0.2
        after=$(pane)
        [ "$after" = "$before" ] && return 0
        before=$after
    done
    return 1
}

# The status line field "NNNNNN:OOO" of the bottom row.
position() { bottom | grep -oE '[0-9]{6,7}:[0-9]{3}' | head -1; }

expect_position() {
    local want=$1 what=$2
    settle || true
    local got
    got=$(position || true)
    [ "$got" = "$want" ] || fail "$what: status line shows '$got', want '$want'"
}

expect_top() {
    local want=$1 what=$2
    settle || true
    local got
    got=$(top)
    [[ "$got" == "$want"* ]] || fail "$what: top row is '$got', want it to begin '$want'"
}

# Starts the viewer on a file from the shell and waits for its status line.
start_viewer() {
    keys "clear; $vexo $*; echo VIEWER-ENDED" Enter
    wait_for "F1" || fail "the viewer did not come up for: $*"
    settle || true
}

quit_viewer() {
    keys Escape
    wait_for "VIEWER-ENDED" || fail "Esc ends the viewer"
}

# ---- The files --------------------------------------------------------------------------------

for i in $(seq 1 42); do printf 'line %d\n' "$i"; done >"$work/answer.txt"
for i in $(seq 1 200); do printf 'line %d\n' "$i"; done >"$work/text.txt"
# Lines of 100 cells: End brings their last cell to the right edge, 20 columns on.
for i in $(seq 1 60); do printf 'line %-94d|\n' "$i" | tr ' ' '.'; done >"$work/wide.txt"
# Larger than the small far heap below, so that its end has to be loaded on demand.
awk 'BEGIN { for (i = 1; i <= 100000; i++) printf "line %d %s\n", i, "................................................................" }' \
    >"$work/big.txt"

# ---- The terminal -----------------------------------------------------------------------------

tmux -L "$server" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "env -i PATH=$PATH HOME=$work TERM=xterm-256color PS1='\$ ' VEXO_DISPLAY=terminal bash --norc --noprofile"
tmux -L "$server" set-option -t e2e status off >/dev/null
wait_for '$' || { echo "FAIL: no shell prompt" >&2; exit 1; }
keys "cd $work" Enter

# ---- Status line and paging -------------------------------------------------------------------

start_viewer answer.txt
expect_position "000004:000" "first page"
bottom | grep -qF "answer.txt" || fail "the status line names the file"
keys C-PgDn
expect_position "000042:000" "Ctrl-PgDn to the last line"
quit_viewer

start_viewer text.txt
expect_top "line 1" "first page"
keys PgDn
expect_top "line 24" "PgDn: 23 rows on"
expect_position "000027:000" "PgDn"
pane | sed -n 24p | grep -q "^line 47" || fail "PgDn: row 24 shows line 47"
keys PgUp
expect_top "line 1" "PgUp back"
quit_viewer

# ---- Home and End -----------------------------------------------------------------------------

start_viewer wide.txt
keys End
expect_position "000004:020" "End: 20 columns on"
[[ "$(top)" == *"|" ]] || fail "End: the last cell of the line stands at the right edge"
keys Home
expect_position "000004:000" "Home"
expect_top "line.1" "Home: the lines from their start"
quit_viewer

# ---- The end of a large file ------------------------------------------------------------------

keys "clear; VEXO_FARHEAP=300k $vexo big.txt; echo VIEWER-ENDED" Enter
wait_for "F1" || fail "the viewer did not come up on the large file"
settle || true
keys C-PgDn
for _ in $(seq 1 300); do
    [ "$(position || true)" = "100000:000" ] && break
    sleep 0.1
done
expect_position "100000:000" "Ctrl-PgDn on the large file"
pane | sed -n 4p | grep -q "^line 100000 " || fail "the last line on the margin row"
quit_viewer

# ---- Esc gives the shell screen back ----------------------------------------------------------

keys "clear; echo BEFORE-THE-VIEWER; $vexo text.txt; echo VIEWER-ENDED" Enter
wait_for "F1" || fail "the viewer did not come up"
settle || true
pane | grep -qF "BEFORE-THE-VIEWER" && fail "the viewer's screen covers the shell's"
keys Escape
wait_for "VIEWER-ENDED" || fail "Esc ends the viewer"
settle || true
pane | grep -qF "BEFORE-THE-VIEWER" || fail "the shell's screen is back after Esc"
pane | grep -qF "F1" && fail "nothing of the viewer is left on the screen"

# ---- kill -TERM leaves the terminal sane ------------------------------------------------------

keys "clear; sh -c 'echo \$\$ > $work/pid; exec $vexo text.txt'; echo EXIT-STATUS=\$?" Enter
wait_for "F1" || fail "the viewer did not come up"
settle || true
kill -TERM "$(cat "$work/pid")"
wait_for "EXIT-STATUS=" || fail "the viewer ends on SIGTERM"
keys "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)' | tr '\n' ' '; echo; echo alive-\$((40 + 2))" Enter
wait_for "alive-42" || fail "the shell takes typed commands after SIGTERM"
pane | grep -qE "^icanon echo *$" || fail "canonical mode and echo are back after SIGTERM"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "viewer e2e: all checks passed"
