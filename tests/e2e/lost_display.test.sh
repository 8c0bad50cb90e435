#!/usr/bin/env bash
# The display goes away under the viewer: the terminal hangs up while SIGHUP is ignored (as
# under nohup), in the viewer and at the CORRECT? prompt; the X server of the window ends. The
# viewer ends at once, leaves no temporary file, and spins no core meanwhile.
#   tests/e2e/lost_display.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=lost_display
. "$(dirname "$0")/lib/tmux.sh"
. "$(dirname "$0")/lib/xvfb.sh"
xvfb=""
cleanup_more() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}

for i in $(seq 1 300); do printf 'line %d of the text\n' "$i"; done >"$work/text.txt"
cp "$work/text.txt" "$work/readme.txt"
temp_files() { find "$work/tmp" -mindepth 1 2>/dev/null; }

# Waits up to 30 s (a busy machine) for the process to end; fails with how much CPU it burnt if
# it does not.
expect_ended() {
    local pid=$1 what=$2
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "$what: the viewer is still running ($(ps -o pcpu= -p "$pid" | tr -d ' ')% CPU)"
    kill -KILL "$pid" 2>/dev/null
    return 1
}

# ---- The terminal hangs up, SIGHUP ignored -------------------------------------------------------

cases=(
    "$vexo text.txt|F1|viewing"
    "$vexo raedne.txt|CORRECT?|the CORRECT? prompt"
    "$vexo -pipe < text.txt|F1|pipe mode"
)
for c in "${cases[@]}"; do
    IFS='|' read -r command shown what <<<"$c"
    tmux_start_shell
    rm -f "$work/pid"
    keys "clear; sh -c 'echo \$\$ > $work/pid; trap \"\" HUP; exec $command'" Enter
    wait_for "$shown" || { fail "$what: the viewer did not come up"; continue; }
    pid=$(viewer_pid)
    [ -n "$pid" ] || { fail "$what: no pid"; continue; }
    # The pane's terminal goes: its shell ends and passes the hang-up on, which is ignored.
    tmux -L "$server" kill-server
    expect_ended "$pid" "$what: a hung-up terminal"
    [ -z "$(temp_files)" ] || fail "$what: the temporary files are left: $(temp_files)"
done

# ---- The window's X server ends -------------------------------------------------------------------

start_xvfb 1024x768x24
(
    cd "$work" && exec env DISPLAY="$xdisplay" VEXO_DISPLAY=window \
        TMPDIR="$work/tmp" "$vexo" -pipe <text.txt >"$work/window.out" 2>&1
) &
viewer=$!
# Once the X server shows the window.
DISPLAY="$xdisplay" timeout 60 xdotool search --sync --name '^vexo$' >/dev/null ||
    true
kill -0 "$viewer" 2>/dev/null || fail_now "the window did not come up: $(cat "$work/window.out")"
kill "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=""
if expect_ended "$viewer" "the X server ended"; then
    rc=0
    wait "$viewer" || rc=$?
    [ "$rc" = 1 ] || fail "the X server ended: exit code $rc, want 1"
fi
grep -qF "vexo: window:" "$work/window.out" ||
    fail "the X server ended: no message of the window's: $(cat "$work/window.out")"
[ -z "$(temp_files)" ] || fail "the X server ended: the temporary file is left: $(temp_files)"

finish
