#!/usr/bin/env bash
# The reading of a trace (lib/trace_findings.awk) that traced_session.test.sh relies on: each
# fault it looks for, in a small trace of its own, is found; a clean trace gives nothing.
#   tests/e2e/trace_findings.test.sh path/to/vexo   (the program is not run)
set -uo pipefail

name=trace_findings
vexo=$(realpath "$1")
. "$(dirname "$0")/lib/tmux.sh"

awkfile="$(dirname "$0")/lib/trace_findings.awk"
viewed=/data/notes/viewed.txt
start='100 execve("/usr/bin/vexo", ["vexo", "viewed.txt"], 0x7ffc /* 9 vars */) = 0'
clean='100 openat(AT_FDCWD</data/notes>, "viewed.txt", O_RDONLY|O_NONBLOCK|O_CLOEXEC) = 3</data/notes/viewed.txt>
100 read(3</data/notes/viewed.txt>, "line 1\n", 16383) = 7
100 openat(AT_FDCWD</data/notes>, "/usr/lib/terminfo/x/xterm", O_RDONLY) = 4</usr/lib/terminfo/x/xterm>
100 read(4</usr/lib/terminfo/x/xterm>, "\32\1", 4096) = 2
100 close(4</usr/lib/terminfo/x/xterm>) = 0
100 openat(AT_FDCWD</data/notes>, "/tmp/page.txt", O_WRONLY|O_CREAT|O_APPEND|O_NONBLOCK|O_CLOEXEC, 0666) = 4</tmp/page.txt>
100 write(4</tmp/page.txt>, "line 1\n", 7) = 7
100 write(1</dev/pts/3>, "\33[?1049h", 8) = 8
100 clone3({flags=CLONE_VM|CLONE_FS|CLONE_FILES|CLONE_SIGHAND|CLONE_THREAD|CLONE_SYSVSEM, child_tid=0x7f}, 88) = 101
100 clone3({flags=CLONE_VM|CLONE_VFORK, exit_signal=SIGCHLD, stack=0x7f, stack_size=0x9000}, 88) = 102
102 execve("/usr/bin/lpr", ["lpr"], 0x7ffd /* 9 vars */) = 0
100 openat(AT_FDCWD</data/notes>, "/nothing", O_RDONLY) = -1 ENOENT (No such file or directory)'

# want: the reason expected (empty: none) | the lines after the clean trace
cases=(
    "|"
    "the viewed file opened for writing|100 openat(AT_FDCWD</data/notes>, \"/data/notes/viewed.txt\", O_RDWR|O_CLOEXEC) = 5</data/notes/viewed.txt>"
    "the viewed file opened for writing|100 openat(AT_FDCWD</data/notes>, \"/data/notes/viewed.txt\", O_WRONLY|O_APPEND|O_CLOEXEC) = 5</data/notes/viewed.txt>"
    "the viewed file written|101 write(3</data/notes/viewed.txt>, \"page\", 4) = 4"
    "the viewed file written|100 pwrite64(7</data/notes/viewed.txt>, \"x\", 1, 0) = 1"
    "the viewed file written|100 ftruncate(3</data/notes/viewed.txt>, 0) = 0"
    "the viewed file mapped shared and writable|100 mmap(NULL, 4096, PROT_READ|PROT_WRITE, MAP_SHARED, 3</data/notes/viewed.txt>, 0) = 0x7f"
    "the viewed file changed|100 renameat(AT_FDCWD</data/notes>, \"/data/notes/viewed.txt.tmp\", AT_FDCWD</data/notes>, \"/data/notes/viewed.txt\") = 0"
    "the viewed file in a copy between descriptors|100 sendfile(3</data/notes/viewed.txt>, 5</tmp/x>, NULL, 10) = 10"
    "an open without O_CLOEXEC|100 openat(AT_FDCWD</data/notes>, \"/usr/share/fonts/pc/font.ttf\", O_RDONLY) = 5</usr/share/fonts/pc/font.ttf>"
    "without O_CLOEXEC open when a process started|100 openat(AT_FDCWD</data/notes>, \"/usr/lib/terminfo/x/xterm\", O_RDONLY) = 5</usr/lib/terminfo/x/xterm>
100 clone3({flags=CLONE_VM|CLONE_VFORK, exit_signal=SIGCHLD, stack=0x7f, stack_size=0x9000}, 88) = 103"
)
for c in "${cases[@]}"; do
    want=${c%%|*}
    extra=${c#*|}
    got=$(awk -v viewed="$viewed" -f "$awkfile" <(printf '%s\n%s\n%s\n' "$start" "$clean" "$extra"))
    if [ -z "$want" ]; then
        [ -z "$got" ] || fail "a clean trace gives findings: $got"
    else
        grep -qF -- "$want" <<<"$got" || fail "not found: $want (in: ${extra:0:80}...; got: ${got:-nothing})"
        [ "$(wc -l <<<"$got")" = 1 ] || fail "more than the one finding for: $want: $got"
    fi
done
# A write to another file whose name starts like the viewed one is no finding.
got=$(awk -v viewed="$viewed" -f "$awkfile" <(printf '%s\n%s\n' "$start" '100 write(4</data/notes/viewed.txt.bak>, "x", 1) = 1'))
[ -z "$got" ] || fail "a write to viewed.txt.bak taken for the viewed file: $got"
# Before the viewer's execve (strace's own start) nothing counts; a trace without it is wrong.
got=$(awk -v viewed="$viewed" -f "$awkfile" <(printf '%s\n' '100 openat(AT_FDCWD, "/etc/ld.so.cache", O_RDONLY) = 3'))
grep -qF "no execve of the viewer" <<<"$got" || fail "a trace without the viewer's start is taken as clean"

finish
