#!/usr/bin/env bash
# Print Screen (F11 in a terminal) to printers that cannot take a page now, in a real terminal:
# a named pipe nobody reads, a pipe whose reader has gone, the viewed file itself under another
# name, and a print spooler that never returns. The viewer never waits for the printer, never
# dies of it, never writes the file it shows, and hands the spooler each page once and nothing
# else of its own.
#   tests/e2e/printer.test.sh path/to/vexo
set -uo pipefail

vexo=$(realpath "$1")
name=printer
. "$(dirname "$0")/lib/tmux.sh"

for i in $(seq 1 300); do printf 'line %d of the text\n' "$i"; done >"$work/text.txt"
sum=$(sha256sum <"$work/text.txt")

# The viewer still takes keys: Ctrl-End shows the last line last.
still_takes_keys() {
    keys C-End
    wait_last_text "line 300 of the text" || fail "$1: Ctrl-End after Print Screen"
}

quit() {
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "$1: Esc ends the viewer with exit code 0"
    expect_sane "$1"
}

# ---- A named pipe that nobody reads: not ready, at once ----------------------------------------

# (each case that listens for the beep has a tmux server of its own: the bell flag stays set
# while no client looks at the pane)
tmux_start_shell
mkfifo "$work/lpt.fifo"
run_in_pane "env VEXO_PRINTER=$work/lpt.fifo $vexo text.txt"
wait_viewer "a named pipe as the printer"
keys F11
wait_flag window_bell_flag 1 || fail "a printer nobody reads: no beep of the printer not ready"
still_takes_keys "a named pipe nobody reads"
quit "a named pipe nobody reads"

# ---- A pipe whose reader has gone: an error of the printer, not the end -----------------------

tmux_start_shell
keys "clear; sh -c 'echo \$\$ > $work/pid; VEXO_PRINTER=/dev/stdout exec $vexo text.txt' | true; echo EXIT-STATUS=\${PIPESTATUS[0]}" Enter
wait_viewer "a pipe without a reader as the printer"
# The keys are taken in order: Ctrl-End answered is the first F11 taken and lived through.
keys F11
still_takes_keys "a pipe without a reader"
keys F11
wait_flag window_bell_flag 1 || fail "a pipe without a reader: no beep of the printer not ready"
quit "a pipe without a reader"

# ---- The viewed file, by its own name, a link and a hard link: never written -------------------

ln -s text.txt "$work/link.txt"
ln "$work/text.txt" "$work/hard.txt"
for target in text.txt link.txt hard.txt; do
    tmux_start_shell
    run_in_pane "env VEXO_PRINTER=$work/$target $vexo text.txt"
    wait_viewer "the viewed file as $target"
    keys F11
    wait_flag window_bell_flag 1 || fail "the viewed file as $target: no beep of the printer not ready"
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "the viewed file as $target: Esc ends the viewer with exit code 0"
    pane -J | grep -F "vexo: VEXO_PRINTER: $work/$target is a file the program reads" >/dev/null ||
        fail "the viewed file as $target: no message after the run"
    expect_sane "the viewed file as $target"
    [ "$(sha256sum <"$work/text.txt")" = "$sum" ] || fail "the viewed file was written through $target"
done

# ---- A print spooler that never returns: one job per press, only the page ---------------------

mkdir "$work/bin"
cat >"$work/bin/lpr" <<EOF
#!/bin/sh
for fd in /proc/\$\$/fd/*; do readlink \$fd; done > $work/fds.\$\$
cat > $work/tmp.\$\$ && mv $work/tmp.\$\$ $work/job.\$\$
exec sleep 60
EOF
chmod +x "$work/bin/lpr"
tmux_start_shell
cleanup_more() {
    local job
    for job in "$work"/job.*; do [ -e "$job" ] && kill "${job##*.}" 2>/dev/null; done
}
run_in_pane "env PATH=$work/bin:$PATH $vexo text.txt"
wait_viewer "a spooler that never returns"
# Each press after the job of the one before has been made, as a user makes them; a viewer
# that waited for the spooler would take the later ones together, as one, or not at all.
jobs_made() { [ "$(find "$work" -maxdepth 1 -name 'job.*' | wc -l)" -ge "$1" ]; }
for press in 1 2 3 4 5; do
    keys F11
    poll jobs_made "$press" || { fail "press $press made no job of its own"; break; }
done
poll jobs_made 5 || fail "five presses made $(find "$work" -maxdepth 1 -name 'job.*' | wc -l) jobs, want 5"
still_takes_keys "a spooler that never returns"
quit "a spooler that never returns"
for job in "$work"/job.*; do
    [ "$(tr -cd '\n' <"$job" | wc -c)" = 25 ] || fail "$(basename "$job") is not one page of 25 lines"
done
if grep -lF "$work/text.txt" "$work"/fds.* >/dev/null 2>&1; then
    fail "the spooler was handed the viewed file: $(grep -hF text.txt "$work"/fds.* | sed -n 1p)"
fi

finish
