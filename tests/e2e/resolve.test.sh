#!/usr/bin/env bash
# A loose file name in the real program, in an 80 x 25 tmux pane: the CORRECT?> prompt shows
# in the terminal and takes its answer as one key, without Enter and without echo; n declines
# and ends with the message, y opens the file found, Ctrl-Z stops and fg resumes the prompt,
# Ctrl-C ends the program. Each way, the terminal is back in line mode with echo afterwards.
# $1: the vexo binary.
set -euo pipefail

vexo=$(realpath "$1")
name=resolve
. "$(dirname "$0")/lib/tmux.sh"

printf 'the readme text\n' >"$work/README.TXT"

# "rdme" holds every letter of README.TXT but is neither a swap nor a prefix: it is asked.
# The shell reports the terminal's modes after the program; it ignores Ctrl-C itself (a trap,
# so that the program still gets the signal's default action).
start() {
    cat >"$work/run.sh" <<EOF
trap : INT
cd '$work' && env VEXO_DISPLAY=terminal TERM=xterm-256color '$vexo' rdme
echo "exit code \$?"
case "\$(stty -a)" in *-icanon*|*-echo\ *) echo "line mode not back";; *) echo "line mode back";; esac
sleep 30
EOF
    tmux_start 80 25 "bash '$work/run.sh'" || fail_now "tmux did not start"
    tmux -L "$server" set-option -t e2e remain-on-exit on >/dev/null
    wait_for 'vexo: CORRECT?> "README.TXT" (Y/n)' || fail_now "no prompt for README.TXT"
}

# The prompt's line as it stands: an echoed key would follow the question.
prompt_line() { pane | grep -F 'vexo: CORRECT?>' | sed 's/ *$//'; }
no_echo() {
    [ "$(prompt_line)" = 'vexo: CORRECT?> "README.TXT" (Y/n)' ] ||
        fail "the key was echoed: $(prompt_line)"
}

# The answer is one key: no Enter after it.
start
keys n
wait_for "exit code 1" || fail "n alone did not end the program with exit code 1"
pane | grep -F 'vexo: Unable to find a file matching "rdme".' >/dev/null || fail "no message after n"
no_echo
wait_for "line mode back" || fail "n left the terminal without line mode or echo"

start
keys y
wait_for "the readme text" || fail "y alone did not open README.TXT"
keys Escape
wait_for "exit code 0" || fail "Esc did not end the viewer with exit code 0"
no_echo
wait_for "line mode back" || fail "the viewer left the terminal without line mode or echo"

# Ctrl-Z at the prompt stops the program with the shell's modes back; after fg the answer is
# again one key, not echoed. The pane's shell does the job control.
tmux_start_shell
keys "'$vexo' rdme" Enter
wait_for 'vexo: CORRECT?> "README.TXT" (Y/n)' || fail_now "no prompt for README.TXT"
keys C-z
wait_for "Stopped" || fail_now "Ctrl-Z at the prompt did not stop the program"
expect_sane "Ctrl-Z at the prompt"
# The program is the shell's child. Once fg has continued it, the shell waits and the terminal's
# modes are the program's: a key is typed when the program has taken its one-key mode again.
prompting=$(pgrep -P "$(flag pane_pid)" -x vexo)
[ -n "$prompting" ] || fail_now "the stopped program is not the shell's child"
running() { [ "$(ps -o state= -p "$prompting" | tr -d ' ')" != T ]; }
one_key_mode() { stty -a -F "$(flag pane_tty)" | grep -E '(^| )-icanon( |$)' >/dev/null; }
keys fg Enter
poll running || fail "fg did not continue the program"
poll one_key_mode || fail "after fg, the program did not take its one-key mode again"
keys n
wait_for 'vexo: Unable to find a file matching "rdme".' || fail "after fg, n alone did not end the program"
pane | grep -x 'n *' >/dev/null && fail "after fg, the key was echoed"
keys "echo \"exit code \$?\"" Enter
wait_for "exit code 1" || fail "after fg and n, the exit code is not 1"
expect_sane "n after fg"

start
keys C-c
wait_for "exit code 130" || fail "Ctrl-C at the prompt did not end the program"
wait_for "line mode back" || fail "Ctrl-C left the terminal without line mode or echo"
finish
