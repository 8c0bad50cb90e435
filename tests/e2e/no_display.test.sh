#!/usr/bin/env bash
# Nothing to show the viewer on: standard output redirected to a file or a pipe and no desktop
# to open a window on, or a window asked for where none can open. The viewer says so and ends
# with exit code 1 at once, instead of running where nobody sees it; the listings and the
# messages that need no screen go out as ever.
#   tests/e2e/no_display.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=no_display
. "$(dirname "$0")/lib/tmux.sh"

cd "$work" || exit 1
for i in $(seq 1 50); do printf 'line %d\n' "$i"; done >text.txt
cp text.txt readme.txt

# run WANT-EXIT ERROR-TEXT ENVIRONMENT... -- ARGUMENTS...: standard output to a file, no
# standard input, no desktop unless given; 20 s at most.
run() {
    local want=$1 text=$2
    shift 2
    local env=()
    while [ "$1" != -- ]; do env+=("$1"); shift; done
    shift
    local rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u VEXO_DISPLAY TMPDIR="$work/tmp" "${env[@]}" \
        timeout -s KILL 20 "$vexo" "$@" >"$work/out" 2>"$work/err" </dev/null || rc=$?
    local what="${env[*]} vexo $*"
    [ "$rc" != 137 ] || { fail "$what: still running after 20 s"; return; }
    [ "$rc" = "$want" ] || fail "$what: exit code $rc, want $want: $(head -c 300 "$work/err")"
    [ -z "$text" ] || grep -qF -- "$text" "$work/err" || fail "$what: no '$text' in: $(head -c 300 "$work/err")"
}

nothing="vexo: nothing to show the viewer on: standard output is not a terminal and no window can open"
run 1 "$nothing" -- text.txt
run 1 "$nothing" -- text.txt -wc
# The title screen, which is for a terminal's standard input (script lends one).
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u VEXO_DISPLAY TMPDIR="$work/tmp" timeout -s KILL 20 \
    script -qec "'$vexo' >'$work/out' 2>'$work/err'" /dev/null </dev/null >/dev/null || rc=$?
[ "$rc" = 1 ] || fail "vexo at a terminal without a screen: exit code $rc, want 1"
grep -qF -- "$nothing" "$work/err" || fail "vexo at a terminal: $(head -c 300 "$work/err")"
# Without arguments, standard input that is no terminal is the text: nothing of it, nothing
# to show and nothing to say; text, and nowhere to show it.
run 0 "" --
[ ! -s "$work/err" ] || fail "vexo </dev/null: $(head -c 300 "$work/err")"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u VEXO_DISPLAY TMPDIR="$work/tmp" timeout -s KILL 20 \
    "$vexo" <text.txt >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" = 1 ] || fail "vexo <text.txt >file: exit code $rc, want 1"
grep -qF -- "$nothing" "$work/err" || fail "vexo <text.txt >file: $(head -c 300 "$work/err")"
run 1 "$nothing" -- raedne.txt # the CORRECT? prompt: no keyboard either
run 1 "vexo: VEXO_DISPLAY=window: no window can open: no desktop is named" VEXO_DISPLAY=window -- text.txt
run 1 "vexo: VEXO_DISPLAY=window: no window can open: the desktop named (DISPLAY=:9999" \
    VEXO_DISPLAY=window DISPLAY=:9999 -- text.txt
# What needs no screen.
run 0 "" -- -keys
grep -qF "Complete List of Key Commands" "$work/out" || fail "the keys listing reaches a file"
run 1 'vexo: Unable to find a file matching "nosuch.txt".' -- nosuch.txt
# Standard output into a pipe.
env -u DISPLAY -u WAYLAND_DISPLAY -u VEXO_DISPLAY timeout -s KILL 20 "$vexo" text.txt 2>"$work/err" </dev/null |
    cat >/dev/null
rc=${PIPESTATUS[0]}
[ "$rc" = 1 ] || fail "vexo text.txt | cat: exit code $rc, want 1"
grep -qF -- "$nothing" "$work/err" || fail "vexo text.txt | cat: $(head -c 300 "$work/err")"

finish
