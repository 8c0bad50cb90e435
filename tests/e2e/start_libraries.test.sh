#!/usr/bin/env bash
# What the program loads: on the terminal, and for its listings, nothing of the window (SDL2 and
# its sound and desktop libraries), of picture files (libpng), of compressed files (libarchive),
# nor FreeType or zlib; a compressed file loads its decoder as it is read (zlib for gzip,
# libarchive for the others). The program is linked against none of them.
# $1: the vexo binary.
set -u
vexo=$(readlink -f "$1")
name=start_libraries
. "$(dirname "$0")/lib/tmux.sh"

unwanted='lib(SDL2|png|archive|freetype|z|asound|pulse|X11|wayland)[-.0-9]*so'

# Linked: what the dynamic section asks for.
needed=$(readelf -d "$vexo" | grep NEEDED)
[ -n "$needed" ] || fail "readelf names no needed library"
if grep -E "$unwanted" <<<"$needed" >/dev/null; then
    fail "linked: $(grep -E "$unwanted" <<<"$needed" | tr -s ' ')"
fi

# The listings: every library the loader opens for them.
for option in '-?' -keys -bugs; do
    rm -f "$work"/ld.*
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$vexo" "$option" >/dev/null 2>&1 </dev/null
    opened=$(cat "$work"/ld.* 2>/dev/null | grep -o 'file=[^ ]*' | sort -u)
    grep -F 'libc.so' <<<"$opened" >/dev/null || fail "$option: no trace of the loader"
    if grep -E "$unwanted" <<<"$opened" >/dev/null; then
        fail "$option loads $(grep -E "$unwanted" <<<"$opened" | tr '\n' ' ')"
    fi
done

# A view on the terminal: what the running process has mapped.
mapped() { cut -c 74- "/proc/$1/maps" 2>/dev/null | grep -o '[^/]*\.so[.0-9]*' | sort -u; }
seq -f 'plain line %g' 1 3000 >"$work/plain.txt"
seq -f 'packed line %g' 1 3000 | gzip >"$work/packed.gz"
tmux_start_shell

run_in_pane "$vexo plain.txt"
wait_viewer plain.txt
libs=$(mapped "$(viewer_pid)")
grep -F 'libc.so' <<<"$libs" >/dev/null || fail "plain.txt: the maps of the viewer cannot be read"
if grep -E "$unwanted" <<<"$libs" >/dev/null; then
    fail "the terminal display loads $(grep -E "$unwanted" <<<"$libs" | tr '\n' ' ')"
fi
keys Escape
wait_for "EXIT-STATUS=0" || fail "plain.txt: Esc"

# Each compressed file loads its own decoder and nothing of the window or of pictures; gzip,
# which zlib reads, not libarchive either (libarchive itself needs zlib, so xz loads both).
packed() {
    local file=$1 decoder=$2 other=$3
    run_in_pane "$vexo $file"
    wait_viewer "$file"
    pane_has "packed line 1" || fail "$file: the text is not shown"
    libs=$(mapped "$(viewer_pid)")
    grep -E "$decoder" <<<"$libs" >/dev/null || fail "$file is read without $decoder loaded"
    if grep -E "lib(SDL2|png|freetype|$other)" <<<"$libs" >/dev/null; then
        fail "$file loads $(grep -E "lib(SDL2|png|freetype|$other)" <<<"$libs" | tr '\n' ' ')"
    fi
    keys Escape
    wait_for "EXIT-STATUS=0" || fail "$file: Esc"
}
seq -f 'packed line %g' 1 3000 | xz >"$work/packed.xz"
packed packed.gz 'libz\.so' archive
packed packed.xz libarchive freetype

finish
