# Shared by the hardening runs (badfiles, signals, readonly): an 80 x 25 tmux pane running a
# plain shell, the checks that the terminal was given back, and headless runs with a watchdog.
# Source it after setting vexo (the binary) and name (the test's name); it makes $work, with
# $work/tmp as the private TMPDIR of every run, and removes it again on exit.

work=$(mktemp -d "/tmp/vexo-e2e-$name.XXXXXX")
mkdir "$work/tmp"
server="vexo-e2e-$name-$$"
failures=0

cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    sleep 0.2
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work" 2>/dev/null || true
}
trap cleanup EXIT

pane() { tmux -L "$server" capture-pane -p -t e2e; }
keys() { tmux -L "$server" send-keys -t e2e "$@"; }
flag() { tmux -L "$server" display-message -p -t e2e "#{$1}"; }

fail() {
    echo "FAIL: $*" >&2
    if tmux -L "$server" has-session -t e2e 2>/dev/null; then
        echo "--- pane ---" >&2
        pane >&2 || true
        echo "------------" >&2
    fi
    failures=$((failures + 1))
}

# Up to 15 s for the pane to contain a fixed string.
wait_for() {
    for _ in $(seq 1 150); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

wait_flag() {
    for _ in $(seq 1 150); do
        [ "$(flag "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# Up to 15 s for row N of the pane to be exactly the text.
wait_row() {
    for _ in $(seq 1 150); do
        [ "$(pane | sed -n "$1p")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# Up to 15 s for the last row of text above the status line to be exactly the text.
wait_last_text() {
    for _ in $(seq 1 150); do
        [ "$(pane | sed -n 1,24p | grep -v '^ *$' | tail -n 1)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Until the pane stops changing.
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

# A pane with a shell of a clean environment, in $work, TMPDIR private, and the terminal
# display chosen. The title is set to a known text that a run must not change.
start_pane() {
    tmux -L "$server" kill-server 2>/dev/null || true
    local ok=0
    for _ in 1 2 3; do
        if tmux -L "$server" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
            "env -i PATH=$PATH HOME=$work TMPDIR=$work/tmp TERM=xterm-256color PS1='\$ ' VEXO_DISPLAY=terminal bash --norc --noprofile"; then
            ok=1
            break
        fi
        sleep 0.5
    done
    [ $ok = 1 ] || { echo "FAIL: tmux did not start" >&2; exit 1; }
    tmux -L "$server" set-option -t e2e status off >/dev/null
    tmux -L "$server" set-option -g window-size manual >/dev/null
    tmux -L "$server" set-option -g allow-rename on >/dev/null 2>&1 || true
    tmux -L "$server" set-option -g set-titles off >/dev/null 2>&1 || true
    wait_for '$' || { echo "FAIL: no shell prompt" >&2; exit 1; }
    keys "cd $work; printf '\\033]2;%s\\007' untouched-title; clear" Enter
    wait_flag pane_title untouched-title || fail "the pane title could not be set"
}

# Runs a command line in the pane with the viewer's pid in $work/pid and the exit status
# printed after it as EXIT-STATUS=n.
run_in_pane() {
    rm -f "$work/pid"
    keys "clear; sh -c 'echo \$\$ > $work/pid; exec $*'; echo EXIT-STATUS=\$?" Enter
}

# Waits for the viewer's status line and the alternate screen.
wait_viewer() {
    wait_for "F1" || fail "the viewer did not come up: $1"
    wait_flag alternate_on 1 || fail "the viewer does not hold the alternate screen: $1"
    settle || true
}

viewer_pid() { cat "$work/pid" 2>/dev/null; }

wait_gone() {
    local pid=$1
    for _ in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# The terminal as the shell had it: main screen, cursor shown, normal keypad, autowrap,
# canonical input with echo and signals, the title untouched.
expect_sane() {
    local what=$1
    wait_flag alternate_on 0 || fail "$what: the alternate screen is not left"
    [ "$(flag cursor_flag)" = 1 ] || fail "$what: the cursor is not shown again"
    [ "$(flag keypad_flag)" = 0 ] || fail "$what: the keypad stays in application mode"
    [ "$(flag wrap_flag)" = 1 ] || fail "$what: autowrap is not on again"
    [ "$(flag pane_title)" = untouched-title ] || fail "$what: the title was changed to '$(flag pane_title)'"
    keys "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo|isig|icrnl|opost|onlcr)' | sort | tr '\n' ' '; echo; echo sane-\$((40 + 2))" Enter
    wait_for "sane-42" || fail "$what: the shell does not take typed commands"
    pane | grep -qE "^echo icanon icrnl isig onlcr opost *$" ||
        fail "$what: the terminal modes are not back (want echo icanon icrnl isig onlcr opost)"
    keys "clear" Enter
}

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

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$name e2e: all checks passed"
}
