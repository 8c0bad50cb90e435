# shellcheck shell=bash
# Sanitizer reports of the end-to-end runs. With a sanitizer build, the runtime writes each
# report to a file of its own under $work/sanitizer (log_path), never to standard error: the
# terminal display holds standard error in memory while its screen is up, and a run that ends
# by a signal or by the runtime's own exit never writes it out. finish fails on every report
# found, so no run of a script can hide one.
#
# Sourced by lib/tmux.sh once $vexo and $work are set. A command that starts from an empty
# environment (env -i) takes $(sanitizer_env) among its variables.

sanitized=0
if ldd "$vexo" 2>/dev/null | grep -E 'lib(asan|ubsan)\.' >/dev/null; then
    sanitized=1
    mkdir -p "$work/sanitizer"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$work/sanitizer/report"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$work/sanitizer/report"
fi

# The sanitizers' variables as VARIABLE=VALUE words (none without a sanitizer build).
sanitizer_env() {
    [ "$sanitized" = 1 ] || return 0
    printf '%s ' "ASAN_OPTIONS=$ASAN_OPTIONS" "UBSAN_OPTIONS=$UBSAN_OPTIONS"
}

# Prints the reports written so far (the first lines of each) and removes them; false when
# there was none.
sanitizer_reports() {
    local found=1 report
    for report in "$work"/sanitizer/report.*; do
        [ -e "$report" ] || continue
        found=0
        echo "--- $(basename "$report") ---"
        head -n 40 "$report"
        rm -f "$report"
    done
    return $found
}
