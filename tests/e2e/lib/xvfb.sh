# shellcheck shell=bash
# An X server of the test's own. start_xvfb GEOMETRY [XVFB ARGS...] starts Xvfb with one screen
# of GEOMETRY (1600x1200x24, say), waits until it has written its display number, and sets
# $xvfb to its pid and $xdisplay to its display (":N"). The caller kills $xvfb when it is done
# and decides whether DISPLAY names it: a test of a server that goes away keeps it to the viewer.
#
# Sourced after lib/tmux.sh, whose poll and fail_now it uses.

start_xvfb() {
    local geometry=$1
    shift
    exec 3>"$work/display"
    Xvfb -displayfd 3 "$@" -screen 0 "$geometry" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec 3>&-
    poll test -s "$work/display" || fail_now "Xvfb did not start: $(cat "$work/xvfb.log")"
    xdisplay=":$(cat "$work/display")"
}
