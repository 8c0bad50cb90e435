# What a trace of the viewer (strace -f -y) shows against the rules for the file it views:
#   awk -v viewed=/absolute/path/of/the/viewed/file [-v library=REGEX] -f trace_findings.awk TRACE
# prints one line for each finding, the reason, a colon and the line of the trace; nothing for
# a clean trace. The viewed file is never opened for writing, written, truncated, mapped shared
# and writable, renamed or removed; every open is close-on-exec, but for the opens of libraries
# that open without it (lines matching library; the terminal library's reading of the terminal
# database always), whose descriptors must be closed again before any process is started.
BEGIN { library = library ? library "|/terminfo/" : "/terminfo/" }
function report(why) { print why ": " $0 }
# The syscall of a line: "PID name(" (a call resumed later keeps its first half here).
{ call = $2; sub(/\(.*/, "", call) }
# Only what the program does: from the execve of the viewer on.
!started { if (call == "execve") started = 1; next }
call ~ /^(open|openat|openat2|creat)$/ {
    if (index($0, "\"" viewed "\"") || index($0, "<" viewed ">")) {
        if ($0 ~ /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND/ || call == "creat")
            report("the viewed file opened for writing")
    }
    if ($0 !~ /O_CLOEXEC/ && $0 !~ /= -1 /) {
        if ($0 !~ library) report("an open without O_CLOEXEC")
        else if (match($0, /= [0-9]+</)) held[substr($0, RSTART + 2, RLENGTH - 3)] = $0
    }
    next
}
call == "close" && match($0, /^[0-9]+ +close\([0-9]+/) {
    fd = $0; sub(/^[0-9]+ +close\(/, "", fd); sub(/[^0-9].*/, "", fd); delete held[fd]; next
}
# The descriptor written to comes first: "PID write(N</path>, ...".
call ~ /^(write|pwrite64|writev|pwritev|pwritev2|ftruncate|fallocate)$/ {
    first = $0
    sub(/^[0-9]+ +[a-z0-9_]+\([0-9]+/, "", first)
    if (index(first, "<" viewed ">") == 1) report("the viewed file written")
    next
}
# Copies between descriptors: the viewer has no use for them on its file at all.
call ~ /^(sendfile|sendfile64|copy_file_range|splice|tee)$/ && index($0, "<" viewed ">") {
    report("the viewed file in a copy between descriptors"); next
}
call ~ /^mmap/ && index($0, "<" viewed ">") && /PROT_WRITE/ && /MAP_SHARED/ {
    report("the viewed file mapped shared and writable"); next
}
call ~ /^(rename|renameat|renameat2|unlink|unlinkat|truncate|chmod|fchmodat|link|linkat)$/ {
    if (index($0, "\"" viewed "\"") || index($0, "<" viewed ">")) report("the viewed file changed")
    next
}
# A process started (not a thread): nothing without close-on-exec may be open.
(call ~ /^(fork|vfork|execve)$/ || (call ~ /^clone3?$/ && $0 !~ /CLONE_THREAD/)) {
    for (fd in held) report("descriptor " fd " without O_CLOEXEC open when a process started (" held[fd] ")")
}
END { if (!started) print "no execve of the viewer in the trace" }
