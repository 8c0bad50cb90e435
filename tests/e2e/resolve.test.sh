#!/usr/bin/env bash
# A loose file name in the real program, in an 80 x 25 tmux pane: the CORRECT?> prompt shows
# in the terminal and takes its answer as one key, without Enter and without echo; n declines
# and ends with the message, y opens the file found, Ctrl-C ends the program. Each way, the
# terminal is back in line mode with echo afterwards.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
work=$(mktemp -d /tmp/vexo-e2e-resolve.XXXXXX)
runs=0
socket="vexo-e2e-resolve-$$-0"

cleanup() {
    for i in $(seq 0 "$runs"); do tmux -L "vexo-e2e-resolve-$$-$i" kill-server 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "resolve.test: $*" >&2
    echo "--- screen:" >&2
    tmux -L "$socket" capture-pane -p -t view 2>/dev/null >&2
    exit 1
}

# A busy machine can keep tmux from bringing its server up; it is tried again.
new_session() {
    for _ in 1 2 3; do
        tmux -L "$socket" -f /dev/null new-session -d -s view -x 80 -y 25 "$1" 2>/dev/null &&
            return 0
        sleep 0.5
    done
    return 1
}

screen() { tmux -L "$socket" capture-pane -p -t view 2>/dev/null; }

wait_screen() {
    for _ in $(seq 150); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

printf 'the readme text\n' >"$work/README.TXT"

# "rdme" holds every letter of README.TXT but is neither a swap nor a prefix: it is asked.
# The shell reports the terminal's modes after the program; it ignores Ctrl-C itself (a trap,
# so that the program still gets the signal's default action).
start() {
    # Each run has a tmux server of its own: a server being shut down cannot take the new one.
    tmux -L "$socket" kill-server 2>/dev/null
    runs=$((runs + 1))
    socket="vexo-e2e-resolve-$$-$runs"
    cat >"$work/run.sh" <<EOF
trap : INT
cd '$work' && env VEXO_DISPLAY=terminal TERM=xterm-256color '$vexo' rdme
echo "exit code \$?"
case "\$(stty -a)" in *-icanon*|*-echo\ *) echo "line mode not back";; *) echo "line mode back";; esac
sleep 30
EOF
    new_session "bash '$work/run.sh'" || fail "tmux did not start"
    tmux -L "$socket" set-option -t view remain-on-exit on >/dev/null
    wait_screen 'vexo: CORRECT?> "README.TXT" (Y/n)' || fail "no prompt for README.TXT"
}

# The prompt's line as it stands: an echoed key would follow the question.
prompt_line() { screen | grep -F 'vexo: CORRECT?>' | sed 's/ *$//'; }
no_echo() {
    [ "$(prompt_line)" = 'vexo: CORRECT?> "README.TXT" (Y/n)' ] ||
        fail "the key was echoed: $(prompt_line)"
}

# The answer is one key: no Enter after it.
start
tmux -L "$socket" send-keys -t view n
wait_screen "exit code 1" || fail "n alone did not end the program with exit code 1"
screen | grep -qF 'vexo: Unable to find a file matching "rdme".' || fail "no message after n"
no_echo
wait_screen "line mode back" || fail "n left the terminal without line mode or echo"

start
tmux -L "$socket" send-keys -t view y
wait_screen "the readme text" || fail "y alone did not open README.TXT"
tmux -L "$socket" send-keys -t view Escape
wait_screen "exit code 0" || fail "Esc did not end the viewer with exit code 0"
no_echo
wait_screen "line mode back" || fail "the viewer left the terminal without line mode or echo"

start
tmux -L "$socket" send-keys -t view C-c
wait_screen "exit code 130" || fail "Ctrl-C at the prompt did not end the program"
wait_screen "line mode back" || fail "Ctrl-C left the terminal without line mode or echo"
exit 0
