#!/usr/bin/env bash
# Runs every fuzz target for MINUTES minutes, all at once, each on its kept corpus and on a
# corpus of its own that grows from run to run (BUILD/tests/fuzz/long/<name>). Prints one line
# per target and exits non-zero when any of them found a crash, a leak or a hang; the inputs
# that did it are left in BUILD/tests/fuzz/long/<name>/artifacts/.
#   tests/fuzz/run_long.sh [MINUTES [BUILD]]      defaults: 10, build-fuzz
# The targets must be built first: scripts/fuzz-build build
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
minutes=${1:-10}
build=$(cd "${2:-$root/build-fuzz}" && pwd)
seconds=$((minutes * 60))

targets=()
for exe in "$build"/tests/fuzz/*_fuzz; do [ -x "$exe" ] && targets+=("$exe"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/tests/fuzz (scripts/fuzz-build build)" >&2; exit 2; }

pids=()
for exe in "${targets[@]}"; do
    name=$(basename "$exe" _fuzz)
    work=$build/tests/fuzz/long/$name
    mkdir -p "$work/corpus" "$work/artifacts"
    extra=()
    [ "$name" = block ] && extra+=(-max_len=16400)  # a whole piece of the largest block
    [ "$name" = piece_sieve ] && extra+=(-max_len=16420)  # and the run
    (cd "$work" && "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${extra[@]}" \
        "$work/corpus" "$root/tests/fuzz/corpus/$name" >"$work/log" 2>&1) &
    pids+=($!)
done
echo "fuzzing ${#targets[@]} targets for $minutes minutes each (logs in $build/tests/fuzz/long/*/log)"

failed=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}"
    rc=$?
    name=$(basename "${targets[$i]}" _fuzz)
    work=$build/tests/fuzz/long/$name
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1)
    found=$(find "$work/artifacts" -type f | wc -l)
    verdict=ok
    if [ $rc -ne 0 ] || [ "$found" -gt 0 ]; then verdict="FAILED (exit $rc, $found inputs in $work/artifacts)"; failed=1; fi
    printf '%-10s %12s runs  %-9s  %s\n' "$name" "${runs:-?}" "${cov:-cov: ?}" "$verdict"
done
exit $failed
