# shellcheck shell=bash
# The hardening runs (badfiles, signals, readonly) share the tmux helpers of lib/tmux.sh and add
# headless runs with a watchdog. Source it after setting vexo (the binary) and name (the test's
# name).

. "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.sh"

# A headless run with a watchdog: headless KEYS WANT-EXIT FILE [OPTIONS...]. Fails on another
# exit code, on a hang, on death by a signal and on any sanitizer report. Leaves standard error
# in $work/err.
headless() {
    local keyscript=$1 want=$2
    shift 2
    local rc=0
    env TMPDIR="$work/tmp" VEXO_DISPLAY=headless VEXO_KEYS="$keyscript" \
        timeout -s KILL 300 "$vexo" "$@" >"$work/out" 2>"$work/err" </dev/null || rc=$?
    local what="headless run on $(basename -- "$1") ${*:2}"
    if [ $rc = 137 ]; then
        fail "$what: no end within 300 s (a hang?)"
    elif [ $rc -gt 128 ]; then
        fail "$what: killed by signal $((rc - 128)): $(head -c 600 "$work/err")"
    elif [ $rc != "$want" ]; then
        fail "$what: exit code $rc, want $want: $(head -c 600 "$work/err")"
    fi
    if grep -qE "Sanitizer|runtime error|Tovrik" "$work/err"; then
        fail "$what: $(grep -m1 -E "Sanitizer|runtime error|Tovrik" "$work/err")"
    fi
}

# The last line of standard error of the last headless run.
last_error() { tail -n 1 "$work/err"; }
