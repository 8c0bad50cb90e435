#!/usr/bin/env bash
# Pipes in the shell scripts whose reader can stop before its writer has written everything:
# `grep -q`, `grep -l`, `grep -L` and `grep -m` leave at their first match, `head` after its
# lines. The writer then dies of SIGPIPE, and under `set -o pipefail` the pipeline fails although
# the text was there; that depends on how far the writer had come, so it fails only now and then,
# most often on a busy machine. Read the whole output instead: `grep ... >/dev/null` (grep reads
# a pipe to its end unless told to stop), a variable or a here-string (`grep -q x <<<"$text"`),
# `sed -n 1p` for the first line.
# Every script is checked, with or without pipefail of its own: a sourced helper runs under its
# caller's options. Commands inside quotes (typed into a terminal, handed to another shell) and
# here-documents are text, not this script's pipes; command substitutions inside double quotes
# are this script's and are checked.
#   tests/layout/shell_pipes.sh [SOURCE_DIR]   prints every such pipe; exit 1 if any
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

scripts=()
while IFS= read -r -d '' file; do
    case $file in
        *.sh) scripts+=("$file") ;;
        ./scripts/* | ./bench/*)
            first=$(sed -n 1p "$file")
            [[ $first == '#!'*sh* ]] && scripts+=("$file")
            ;;
    esac
done < <(find . \( -name '.git' -o -path './build*' \) -prune -o -type f -print0 | sort -z)
[ ${#scripts[@]} -eq 0 ] && exit 0

awk '
# The code of each logical line (continued after a trailing | or \, or inside quotes), with
# quoted text and comments removed, is checked for a pipe into an early reader.
function check(text, where,    rest, pre, after, cmd, words, count, k, w) {
    rest = text
    while (match(rest, /\|&?/)) {
        pre = substr(rest, 1, RSTART - 1)
        after = substr(rest, RSTART + RLENGTH)
        if (substr(after, 1, 1) == "|" || (RSTART > 1 && substr(pre, length(pre), 1) == "|")) {
            rest = substr(after, 2)
            continue
        }
        cmd = after
        if (match(cmd, /[|;&)]/)) cmd = substr(cmd, 1, RSTART - 1)
        count = split(cmd, words, /[ \t]+/)
        k = 1
        while (k <= count && words[k] == "") k++
        if (words[k] ~ /^(grep|egrep|fgrep)$/) {
            for (w = k + 1; w <= count; w++)
                if (words[w] ~ /^-[A-Za-z0-9]*[qlLm]/ ||
                    words[w] ~ /^--(quiet|silent|max-count|files-with)/) {
                    report(where, "grep " words[w] " stops reading at its first match")
                    break
                }
        } else if (words[k] == "head") {
            report(where, "head stops reading after its lines")
        }
        rest = after
    }
}
function report(where, why) {
    printf "%s: %s: %s\n", where, why, first_text
    found = 1
}
FNR == 1 { n = 1; st[1] = "c"; pd[1] = 0; heredoc = ""; logical = "" }
{
    if (heredoc != "") {
        line = $0
        if (heredoc_tabs) sub(/^\t+/, "", line)
        if (line == heredoc) heredoc = ""
        next
    }
    if (logical == "") { start = FNR; first_text = $0; sub(/^[ \t]+/, "", first_text) }
    out = ""
    pending = ""
    cont = 0
    len = length($0)
    for (i = 1; i <= len; i++) {
        ch = substr($0, i, 1)
        nx = substr($0, i + 1, 1)
        top = st[n]
        if (top == "c") {
            prev = i > 1 ? substr($0, i - 1, 1) : " "
            if (ch == "#" && prev ~ /[ \t;(|&]/) break
            if (ch == "\\") {
                if (i == len) cont = 1
                else out = out ch nx
                i++
                continue
            }
            if (ch == "$" && nx == "'\''") { st[++n] = "a"; out = out "S"; i++; continue }
            if (ch == "'\''") { st[++n] = "s"; out = out "S"; continue }
            if (ch == "\"") { st[++n] = "d"; out = out "S"; continue }
            if ((ch == "$" && nx == "(" && substr($0, i + 2, 1) == "(") || (ch == "(" && nx == "(")) {
                # arithmetic, where << is a shift
                st[++n] = "m"; pd[n] = 0; out = out "N"; i += ch == "$" ? 2 : 1
                continue
            }
            if (ch == "$" && nx == "(") { st[++n] = "c"; pd[n] = 0; out = out "$("; i++; continue }
            if (ch == "(") { pd[n]++; out = out ch; continue }
            if (ch == ")") {
                if (n > 1 && pd[n] == 0) n--
                else pd[n]--
                out = out ch
                continue
            }
            if (ch == "<" && nx == "<" && substr($0, i + 2, 1) == "<") {  # a here-string
                out = out "<<<"
                i += 2
                continue
            }
            if (ch == "<" && nx == "<") {
                if (match(substr($0, i), /^<<-?[ \t]*["'\'']?[A-Za-z_][A-Za-z_0-9]*/)) {
                    word = substr($0, i, RLENGTH)
                    heredoc_tabs_next = word ~ /^<<-/
                    sub(/^<<-?[ \t]*["'\'']?/, "", word)
                    pending = word
                    out = out "<<H"
                    i += RLENGTH - 1
                    if (substr($0, i + 1, 1) ~ /["'\'']/) i++
                    continue
                }
            }
            out = out ch
        } else if (top == "m") {
            if (ch == "(") pd[n]++
            else if (ch == ")" && pd[n] == 0 && nx == ")") { n--; i++ }
            else if (ch == ")") pd[n]--
        } else if (top == "s") {
            if (ch == "'\''") n--
        } else if (top == "a") {
            if (ch == "\\") i++
            else if (ch == "'\''") n--
        } else if (top == "d") {
            if (ch == "\\") i++
            else if (ch == "\"") n--
            else if (ch == "$" && nx == "(") { st[++n] = "c"; pd[n] = 0; out = out " $("; i++ }
        }
    }
    logical = logical " " out
    if (pending != "") { heredoc = pending; heredoc_tabs = heredoc_tabs_next }
    trimmed = out
    sub(/[ \t]+$/, "", trimmed)
    if (n > 1 || cont || trimmed ~ /\|$/) next
    check(logical, FILENAME ":" start)
    logical = ""
}
END { exit found }
' "${scripts[@]}" | sed 's|^\./||'
