#!/usr/bin/env bash
# The F1 help panel and Print Screen in a real terminal: an 80 x 25 tmux pane running a shell,
# the viewer started from it with its printer sent to a file, keys typed, the pane read back.
#   tests/e2e/help.test.sh path/to/vexo
set -euo pipefail

vexo=$(realpath "$1")
work=$(mktemp -d /tmp/vexo-e2e-help.XXXXXX)
server="vexo-e2e-help-$$"
failures=0

cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    sleep 0.2  # the viewer's last writes, if it was still running
    rm -rf "$work"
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

# Waits up to 10 s for the pane to contain the text (fixed string), or with -n to lose it.
wait_for() {
    local absent=0
    if [ "$1" = "-n" ]; then absent=1; shift; fi
    local text=$1
    for _ in $(seq 1 100); do
        if pane | grep -qF -- "$text"; then
            [ $absent = 0 ] && return 0
        else
            [ $absent = 1 ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits until the pane stops changing (a slide or a fade has finished).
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

# Lines the printer file holds; waits up to 10 s for at least the given number.
printed_lines() {
    local want=$1 file=$2 got=0
    for _ in $(seq 1 100); do
            [ -f "$file" ] && got=$(tr -cd '\n' <"$file" | wc -c)
        [ "$got" -ge "$want" ] && break
        sleep 0.1
    done
    sleep 0.3  # anything more than a page would come now
    [ -f "$file" ] && got=$(tr -cd '\n' <"$file" | wc -c)
    echo "$got"
}

# Every line of the file ends in CR LF.
all_crlf() { [ "$(grep -c $'\r$' "$1")" = "$(tr -cd '\n' <"$1" | wc -c)" ]; }

for i in $(seq 1 60); do printf 'line %d of the notes\n' "$i"; done >"$work/notes.txt"

tmux -L "$server" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
    "env -i PATH=$PATH HOME=$work TERM=xterm-256color PS1='\$ ' VEXO_DISPLAY=terminal bash --norc --noprofile"
tmux -L "$server" set-option -t e2e status off >/dev/null
wait_for '$' || { echo "FAIL: no shell prompt" >&2; exit 1; }
keys "cd $work" Enter

# ---- The help panel ---------------------------------------------------------------------------

keys "clear; VEXO_PRINTER=$work/page.txt $vexo notes.txt; echo VIEWER-ENDED" Enter
wait_for "line 1 of the notes" || fail "the viewer did not come up"
settle || true

keys F1
wait_for "Legal" || fail "F1 shows the help panel with its legal line"
settle || true
for text in "Move 1 Line/Column" "Beginning of Lines" "End of Lines" "Page Down" "End of Text" \
    "Search Again" "(De-)Activate Anim" "Decelerate Anim" "Scroll Lock" "Exit Viewer"; do
    pane | grep -qF -- "$text" || fail "the help panel shows \"$text\""
done
pane | sed -n 25p | grep -qF "Legal" || fail "the legal line is the bottom row"
pane | sed -n 1p | grep -qF "line 1 of the notes" || fail "the text stays above the panel"

# Print Screen while the panel is up: 14 rows of text, then the panel's 11 rows.
keys F11
lines=$(printed_lines 25 "$work/page.txt")
[ "$lines" = 25 ] || fail "Print Screen in the help panel printed $lines lines, want 25"
if [ -f "$work/page.txt" ]; then
    all_crlf "$work/page.txt" || fail "every printed line ends in CR LF"
    sed -n 24p "$work/page.txt" | grep -qF "Exit Viewer" || fail "printed line 24 is the last key line"
    sed -n 25p "$work/page.txt" | grep -qF "Legal" || fail "printed line 25 is the legal line"
fi
# The printer stays open for the whole run: empty the file rather than remove it.
: >"$work/page.txt"

keys Escape
wait_for -n "Legal" || fail "Esc closes the help panel"
settle || true
pane | grep -qF "VIEWER-ENDED" && fail "Esc in the help panel ended the viewer"
pane | sed -n 1p | grep -qF "line 1 of the notes" || fail "the viewer is back after Esc"

# ---- Print Screen while viewing ---------------------------------------------------------------

keys F11
lines=$(printed_lines 25 "$work/page.txt")
[ "$lines" = 25 ] || fail "Print Screen printed $lines lines, want 25"
if [ -f "$work/page.txt" ]; then
    all_crlf "$work/page.txt" || fail "every printed line ends in CR LF"
    head -1 "$work/page.txt" | grep -qF "line 1 of the notes" || fail "the page begins with the top row"
fi

keys Escape
wait_for "VIEWER-ENDED" || fail "Esc ends the viewer"

if [ $failures -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "help.test: all passed"
