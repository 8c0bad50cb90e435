#!/usr/bin/env bash
# The headless clock paces a search walk as a PC would: a walk through 200,000 lines takes a
# few milliseconds of machine time, not thousands of frames, and the frames a run writes as
# pictures change nothing of its pacing: with shots and without, the same keys at the same
# frames find the same thing and end in the same last frame.
#   tests/e2e/headless_pacing.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=headless_pacing
. "$(dirname "$0")/badfiles_lib.sh"

awk 'BEGIN { for (i = 1; i <= 200000; i++) print (i == 199990 ? "the needle at line " i : "line " i) }' \
    >"$work/hay.txt"

# F7, the pattern, Enter at frame 121; Print Screen 20 frames later prints what the screen
# shows then (a walk still under way would drop the request), Esc 10 frames after that.
keys="@100 F7 @+15 'needle' Enter @+20 PrtSc @+10 Esc"
every_frame() {
    local f shots=""
    for f in $(seq 121 140); do shots="$shots$f:$work/$1-$f.png,"; done
    echo "${shots}exit:$work/$1-exit.png"
}

VEXO_PRINTER="$work/plain.prn" VEXO_SHOTS="exit:$work/plain-exit.png" \
    headless "$keys" 0 "$work/hay.txt"
VEXO_PRINTER="$work/shots.prn" VEXO_SHOTS="$(every_frame shots)" \
    headless "$keys" 0 "$work/hay.txt"

grep -q "^the needle at line 199990" "$work/plain.prn" ||
    fail "20 frames after Enter the match is not on the screen: $(head -c 300 "$work/plain.prn")"
cmp -s "$work/plain.prn" "$work/shots.prn" ||
    fail "with a shot every frame the printed screen differs: $(head -c 300 "$work/shots.prn")"
cmp -s "$work/plain-exit.png" "$work/shots-exit.png" ||
    fail "with a shot every frame the last frame differs"
[ "$(ls "$work"/shots-1*.png | wc -l)" = 20 ] || fail "not every shot was written"

finish
