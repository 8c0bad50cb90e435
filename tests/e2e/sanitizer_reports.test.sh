#!/usr/bin/env bash
# The sanitizers' reports reach the end-to-end tests (lib/sanitizer.sh): a report made while
# the terminal display holds standard error, by a run that then dies, is found by the harness.
# The report is a real one of the runtime, forced from outside: SIGSEGV sent to the viewer,
# with the runtime told to keep its own handler for it. Nothing in the program is there for
# the test. Without a sanitizer build there is no report to see, and nothing to check.
#   tests/e2e/sanitizer_reports.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=sanitizer_reports
. "$(dirname "$0")/lib/tmux.sh"

if [ "$sanitized" != 1 ]; then
    echo "note: not a sanitizer build: no report to see" >&2
    finish
fi

for i in $(seq 1 100); do printf 'line %d\n' "$i"; done >"$work/text.txt"
tmux_start_shell
run_in_pane "env ASAN_OPTIONS=$ASAN_OPTIONS:allow_user_segv_handler=0 $vexo text.txt"
wait_viewer "the sanitizer build"
kill -SEGV "$(viewer_pid)"
wait_exit || fail "the viewer did not end on SIGSEGV"
pane | grep "AddressSanitizer" >/dev/null && echo "note: the report reached the pane as well" >&2
if reports=$(sanitizer_reports); then
    grep -q "ERROR: AddressSanitizer: SEGV" <<<"$reports" ||
        fail "a report was found, but not the one forced: $reports"
else
    fail "the report of a run that died while the terminal display held standard error was lost"
fi

finish
