# shellcheck shell=bash
# The helpers every end-to-end script shares: a private work directory removed on exit, failures
# counted and reported, and the real program in a tmux pane of a private tmux server (started,
# typed into, read back, waited on, and the terminal checked after the program has gone).
#
# Source it after setting vexo (the binary) and name (the test's name, for the directory and
# the server). It makes $work, with $work/tmp as a private TMPDIR, and removes both on exit; a
# script with more to undo on exit defines cleanup_more. Nothing of tmux runs before
# tmux_start. End the script with finish.
#
# Every wait allows 15 s: a busy build machine can be slow to start a program or a shell.

work=$(mktemp -d "/tmp/vexo-e2e-$name.XXXXXX")
mkdir "$work/tmp"
. "$(dirname "${BASH_SOURCE[0]}")/sanitizer.sh"
failures=0
# Each tmux_start gets a server of its own (a server still shutting down cannot take a new
# session); all of them are ended on exit.
tmux_runs=0
server="vexo-e2e-$name-$$-0"

cleanup() {
    local i
    for i in $(seq 0 "$tmux_runs"); do
        tmux -L "vexo-e2e-$name-$$-$i" kill-server 2>/dev/null || true
    done
    if declare -F cleanup_more >/dev/null; then cleanup_more || true; fi
    # The pane's shell or the program may still be writing into $work as the server goes down.
    sleep 0.2
    chmod -R u+rwx "$work" 2>/dev/null || true
    rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

# ---- Failures ---------------------------------------------------------------------------------

# Counts a failed check and shows the pane (if there is one) as it is now.
fail() {
    echo "FAIL: $*" >&2
    if tmux -L "$server" has-session -t e2e 2>/dev/null; then
        echo "--- pane ---" >&2
        pane >&2 || true
        echo "------------" >&2
    fi
    failures=$((failures + 1))
}

# A failure after which the rest of the script makes no sense.
fail_now() {
    fail "$@"
    finish
}

finish() {
    local reports
    if reports=$(sanitizer_reports); then fail "the sanitizers reported:"$'\n'"$reports"; fi
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$name e2e: all checks passed"
    exit 0
}

# ---- The pane ---------------------------------------------------------------------------------

# The pane's text (more capture-pane options may follow, e.g. -e for the colours).
pane() { tmux -L "$server" capture-pane -p -t e2e "$@"; }
# Row N (1-based) of the pane.
row() { pane | sed -n "$1p"; }
keys() { tmux -L "$server" send-keys -t e2e "$@"; }
# A tmux format of the pane: alternate_on, cursor_flag, keypad_flag, wrap_flag, pane_title ...
flag() { tmux -L "$server" display-message -p -t e2e "#{$1}"; }

# tmux_start COLUMNS ROWS COMMAND: a fresh server with the session e2e of that size running the
# command, the status line off. A busy machine can keep tmux from bringing its server up, so it
# is tried again; returns 1 if it never came up.
tmux_start() {
    local columns=$1 rows=$2 command=$3
    tmux -L "$server" kill-server 2>/dev/null || true
    tmux_runs=$((tmux_runs + 1))
    server="vexo-e2e-$name-$$-$tmux_runs"
    local ok=0
    for _ in 1 2 3; do
        if tmux -L "$server" -f /dev/null new-session -d -s e2e -x "$columns" -y "$rows" "$command"; then
            ok=1
            break
        fi
        sleep 0.5
    done
    [ $ok = 1 ] || return 1
    tmux -L "$server" set-option -t e2e status off >/dev/null
    tmux -L "$server" set-option -g window-size manual >/dev/null
    return 0
}

# tmux_start_shell [COLUMNS ROWS [VARIABLE=VALUE ...]]: a pane (80 x 25 unless told) with a
# shell of a clean environment, in $work, TMPDIR private, the terminal display chosen, and the
# extra variables given. The title is set to a known text that a run must not change (see
# expect_sane).
tmux_start_shell() {
    local columns=${1:-80} rows=${2:-25}
    shift 2 || shift $#
    tmux_start "$columns" "$rows" \
        "env -i PATH=$PATH HOME=$work TMPDIR=$work/tmp TERM=xterm-256color $(sanitizer_env)$* PS1='\$ ' VEXO_DISPLAY=terminal bash --norc --noprofile" ||
        { echo "FAIL: tmux did not start" >&2; exit 1; }
    tmux -L "$server" set-option -g allow-rename on >/dev/null 2>&1 || true
    tmux -L "$server" set-option -g set-titles off >/dev/null 2>&1 || true
    wait_for '$' || { echo "FAIL: no shell prompt" >&2; exit 1; }
    keys "cd $work; printf '\\033]2;%s\\007' untouched-title; clear" Enter
    wait_flag pane_title untouched-title || fail "the pane title could not be set"
}

# ---- Waiting ----------------------------------------------------------------------------------

# Runs the command every 0.1 s until it succeeds; up to 15 s. The waits below are built on it.
poll() { poll_tries 150 "$@"; }
# The same for up to 60 s: what a busy machine and the sanitizer build slow down most (a walk
# through a large file, a search, a start).
poll_long() { poll_tries 600 "$@"; }
poll_tries() {
    local tries=$1
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

pane_has() { pane | grep -F -- "$1" >/dev/null; }
pane_lacks() { ! pane_has "$1"; }
flag_is() { [ "$(flag "$1")" = "$2" ]; }
row_is() { [ "$(row "$1")" = "$2" ]; }
row_matches() { row "$1" | grep -E -- "$2" >/dev/null; }
row_has() { grep -qF -- "$2" <<<"$(row "$1")"; }
last_text_is() { [ "$(pane | sed -n 1,24p | grep -v '^ *$' | tail -n 1)" = "$1" ]; }
pid_gone() { ! kill -0 "$1" 2>/dev/null; }

# For the pane to contain a fixed string, and to no longer contain it.
wait_for() { poll pane_has "$1"; }
wait_text_gone() { poll pane_lacks "$1"; }
# For a pane flag (see flag) to take a value.
wait_flag() { poll flag_is "$1" "$2"; }
# For row N of the pane to be exactly the text, or to match an extended regular expression.
wait_row() { poll row_is "$1" "$2"; }
wait_row_match() { poll row_matches "$1" "$2"; }
# For row N of the pane to contain a fixed string.
wait_row_has() { poll row_has "$1" "$2"; }
# For the last row of text above the status line to be exactly the text.
wait_last_text() { poll last_text_is "$1"; }
# For a process to end.
wait_pid_gone() { poll pid_gone "$1"; }
# For the EXIT-STATUS=n line of run_in_pane with a number: the typed command line shows
# "EXIT-STATUS=$?" until the shell's clear has run.
exit_shown() { pane | grep -E 'EXIT-STATUS=[0-9]' >/dev/null; }
wait_exit() { poll exit_shown; }

# settle [SAMPLES [TRIES]]: until the pane stops changing (a smooth scroll, a slide or a fade has
# finished), that is, until it is the same over SAMPLES looks 0.2 s apart (3 unless told: a
# program slowed down by a busy machine or a sanitizer is not caught before it has begun to
# react); at most TRIES looks (50, 10 s unless told).
settle() {
    local samples=${1:-3} tries=${2:-50} before after same=0
    before=$(pane)
    for _ in $(seq 1 "$tries"); do
        sleep 0.2
        after=$(pane)
        if [ "$after" = "$before" ]; then
            same=$((same + 1))
            [ $same -ge "$samples" ] && return 0
        else
            same=0
        fi
        before=$after
    done
    return 1
}

# ---- The viewer in the pane -------------------------------------------------------------------

# Runs a command line in the pane's shell with the viewer's pid in $work/pid and the exit status
# printed after it as EXIT-STATUS=n. The pane is cleared first, and the clear awaited: until then
# an earlier run's EXIT-STATUS would still be on it, and a wait for this run's would take that.
run_in_pane() {
    rm -f "$work/pid"
    keys clear Enter
    poll pane_lacks "EXIT-STATUS=" || fail "the pane was not cleared for: $*"
    keys "clear; sh -c 'echo \$\$ > $work/pid; exec $*'; echo EXIT-STATUS=\$?" Enter
}

viewer_pid() { cat "$work/pid" 2>/dev/null; }

# Whether process $1 holds a copy of its input that no folder names (made with O_TMPFILE, or
# deleted at once), with nothing in the private TMPDIR.
holds_nameless_copy() {
    ls -l "/proc/$1/fd" 2>/dev/null | grep "^l.* -> $work/tmp/.* (deleted)\$" >/dev/null &&
        [ -z "$(find "$work/tmp" -mindepth 1 2>/dev/null)" ]
}

# Waits for the viewer's status line and the alternate screen.
wait_viewer() {
    wait_for "F1" || fail "the viewer did not come up: $1"
    wait_flag alternate_on 1 || fail "the viewer does not hold the alternate screen: $1"
    settle || true
}

# The terminal as the shell had it: main screen, cursor shown, normal keypad, autowrap, no
# mouse reports, canonical input with echo and signals, the title untouched.
expect_sane() {
    local what=$1
    wait_flag alternate_on 0 || fail "$what: the alternate screen is not left"
    [ "$(flag cursor_flag)" = 1 ] || fail "$what: the cursor is not shown again"
    [ "$(flag keypad_flag)" = 0 ] || fail "$what: the keypad stays in application mode"
    [ "$(flag wrap_flag)" = 1 ] || fail "$what: autowrap is not on again"
    [ "$(flag mouse_standard_flag)$(flag mouse_sgr_flag)" = 00 ] ||
        fail "$what: the mouse is still reported to the program"
    [ "$(flag pane_title)" = untouched-title ] || fail "$what: the title was changed to '$(flag pane_title)'"
    keys "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo|isig|icrnl|opost|onlcr)' | sort | tr '\n' ' '; echo; echo sane-\$((40 + 2))" Enter
    wait_for "sane-42" || fail "$what: the shell does not take typed commands"
    pane | grep -E "^echo icanon icrnl isig onlcr opost *$" >/dev/null ||
        fail "$what: the terminal modes are not back (want echo icanon icrnl isig onlcr opost)"
    keys "clear" Enter
}
