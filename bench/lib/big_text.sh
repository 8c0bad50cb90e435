# Sourced after bench/lib/pane.sh by the benchmarks that time vexo against other pagers on a
# file of 1 GiB: the file made once by repeating a piece of text, and the timings each pager
# shares (End of Text and a search for a word the file does not have), each from the key that
# starts it to the pane showing it done.

big_size=$((1 << 30))

# big_file_wanted FILE: true when FILE is missing or not of $big_size bytes.
big_file_wanted() { [ ! -f "$1" ] || [ "$(stat -c %s "$1")" -ne "$big_size" ]; }

# repeat_to_size PIECE FILE: FILE made of PIECE again and again, cut to $big_size bytes; PIECE
# is removed.
repeat_to_size() {
    : >"$2"
    while [ "$(stat -c %s "$2")" -lt "$big_size" ]; do cat "$1" >>"$2"; done
    truncate -s "$big_size" "$2"
    rm -f "$1"
}

# licence_text: $file, 1 GiB of the Debian licence texts repeated, in $dir ($VEXO_BENCH_DIR,
# default /tmp/vexo-bench-less), made there once and kept.
licence_text() {
    dir=${VEXO_BENCH_DIR:-/tmp/vexo-bench-less}
    mkdir -p "$dir"
    file=$dir/licences-1g.txt
    if big_file_wanted "$file"; then
        echo "Making $file from /usr/share/common-licenses" >&2
        cat /usr/share/common-licenses/* >"$dir/licences-once.txt"
        repeat_to_size "$dir/licences-once.txt" "$file"
    fi
}

# big_file_ready FILE WORD: stops when the text has the word; reads the file into the page
# cache, as the figures are for a cached file.
big_file_ready() {
    if grep -qiF "$2" "$1"; then echo "the text has '$2' in it" >&2; exit 1; fi
    cat "$1" >/dev/null
}

# The position field of vexo's status line: a line number and a column, and between them the
# colon, or the busy spinner while the viewer is busy.
idle_at_end='[^0-9]0*[1-9][0-9]{5,}:[0-9]{3}[^0-9]'
busy='[^0-9][0-9]{6,}[^0-9:][0-9]{3}[^0-9]'
idle='[^0-9][0-9]{6,}:[0-9]{3}[^0-9]'

# vexo_to_end COMMAND...: seconds from Ctrl-End to the status line at a line number of the end.
vexo_to_end() {
    local t0
    start 'F1.Help' "$@"
    t0=$(now)
    keys C-End
    since "$t0" "$idle_at_end"
    stop Escape
}

# vexo_miss WORD COMMAND...: seconds from the Enter of an F7 search for WORD until the spinner
# has turned and the colon is back: the failure flash, the panel sliding out and the beep.
vexo_miss() {
    local word=$1 t0
    shift
    start 'F1.Help' "$@"
    keys F7
    wait_pane 'search for:'
    keys -l "$word"
    wait_pane "$word"
    t0=$(now)
    keys Enter
    since "$t0" "$busy" "$idle"
    stop Escape
}

# less_to_end READY FILE: seconds from G to less's "(END)"; READY is its first screen.
less_to_end() {
    local t0
    start "$1" less "$2"
    t0=$(now)
    keys G
    since "$t0" '\(END\)'
    stop q
}

# less_miss READY WORD FILE: seconds from the Enter of /WORD to "Pattern not found".
less_miss() {
    local t0
    start "$1" less "$3"
    keys -l "/$2"
    wait_pane "/$2"
    t0=$(now)
    keys Enter
    since "$t0" 'Pattern not found'
    stop q
}

# seconds_of COMMAND...: how long the command takes, its output thrown away. Exit status 1 (grep
# finding nothing) is no failure.
seconds_of() {
    local t0 status=0
    t0=$(now)
    "$@" >/dev/null || status=$?
    [ $status -le 1 ] || { echo "$* failed ($status)" >&2; exit 1; }
    minus "$(now)" "$t0"
}
