#!/usr/bin/env bash
# The one-way flow of the house, read from the includes. Data flows from the file through the
# viewer into the virtual PC and out to a display; nothing reaches back up:
#   - pc/ (the virtual PC) includes nothing of the viewer or of front/.
#   - The viewer (driver/ base/ keymap/ filemem/ view/ display/ search/ editor/ cmdline/ help/,
#     and the rooms inside them: filemem/parse/) reaches the machine only through pc/pc.h, and
#     nothing of front/. The code page 437 tables
#     of pc/cp437.h are part of that interface: the viewer takes them through pc/pc.h, front/
#     and pc/ include pc/cp437.h itself, and it includes nothing of the project, so that one
#     table serves every side. New mappings of the character set (Unicode to code page 437 ...)
#     go there too.
#   - pc/host_library.h, the loader of the host's shared libraries by their sonames, serves both
#     the viewer (the decoders of compressed files) and front/ (SDL, libpng): each includes it
#     directly, and it too includes nothing of the project.
#   - base/ is the floor of the viewer: the program's record and its fatal ends, which every
#     other viewer folder may take. It includes only base/ and pc/pc.h.
#   - driver/ is the top of the viewer (the entry and the command loop): no other viewer folder
#     includes anything of it.
#   - front/ (the displays) reaches the machine through its host interfaces (pc/machine.h,
#     pc/display.h, with pc/pc.h and pc/cp437.h for the keyboard flags and the character
#     set), never its insides, and the viewer only through its entry, driver/vexo_main.h.
#     Inside front/, each room keeps to its role: picture/ turns a frame into bytes and includes
#     only the frame (pc/machine.h) and itself; keys/ and script/ serve every display and include
#     none of them; the displays (terminal/, window/, headless/) never include each other.
#     main and the display choice, at front/'s root, take from every room; no room from them.
# tests/ and bench/ may include anything.
#   tests/layout/includes.sh [SOURCE_DIR]   prints every include that breaks a rule; exit 1 if any
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

viewer="driver base keymap filemem view display search editor cmdline help"
is_viewer() { [[ " $viewer " == *" $1 "* ]]; }

broken=0
complain() {
    echo "$1: includes \"$2\": $3"
    broken=1
}

displays="terminal window headless"
front_room() {  # front_room FILE: the room of front/ a file is in; "root" for front/'s own files
    local rest=${1#front/}
    if [[ $rest == */* ]]; then echo "${rest%%/*}"; else echo root; fi
}
# Complains and fails when an include of a file in front/ breaks its room's rule.
check_front_room() {
    local file=$1 header=$2 room into=""
    room=$(front_room "$file")
    [[ $header == front/* ]] && into=$(front_room "$header")
    case $room in
        picture)
            if [ "$header" != pc/machine.h ] && [ "$into" != picture ]; then
                complain "$file" "$header" "front/picture/ includes only the frame (pc/machine.h) and front/picture/"
                return 1
            fi ;;
        keys | script)
            if [ "$into" = root ] || [[ " $displays " == *" $into "* ]]; then
                complain "$file" "$header" "front/$room/ serves every display and includes none of them, nor front/'s root"
                return 1
            fi ;;
        terminal | window | headless)
            if [ "$into" = root ] || { [[ " $displays " == *" $into "* ]] && [ "$into" != "$room" ]; }; then
                complain "$file" "$header" "the displays never include each other, nor front/'s root"
                return 1
            fi ;;
    esac
    return 0
}

for dir in pc front $viewer; do
    [ -d "$dir" ] || continue
    while IFS=: read -r file _ header; do
        target=${header%%/*}
        [ "$target" = "$header" ] && continue  # a sibling named without its folder
        [ "$dir" = front ] && ! check_front_room "$file" "$header" && continue
        [ "$target" = "$dir" ] && [ "$file" != pc/cp437.h ] && [ "$file" != pc/host_library.h ] &&
            continue
        if [ "$file" = pc/cp437.h ]; then
            complain "$file" "$header" "the code page tables include nothing of the project"
        elif [ "$file" = pc/host_library.h ]; then
            complain "$file" "$header" "the library loader includes nothing of the project"
        elif [ "$dir" != pc ] && [ "$header" = pc/host_library.h ]; then
            continue
        elif [ "$dir" = pc ]; then
            complain "$file" "$header" "the virtual PC includes only pc/"
        elif [ "$dir" = front ]; then
            if is_viewer "$target" && [ "$header" != driver/vexo_main.h ]; then
                complain "$file" "$header" "front/ reaches the viewer only through driver/vexo_main.h"
            elif [ "$target" = pc ]; then
                case "$header" in
                    pc/machine.h | pc/display.h | pc/pc.h | pc/cp437.h) ;;
                    *) complain "$file" "$header" "front/ reaches the machine only through pc/machine.h, pc/display.h, pc/pc.h and pc/cp437.h" ;;
                esac
            elif ! is_viewer "$target"; then
                complain "$file" "$header" "front/ includes front/, the machine's interfaces and driver/vexo_main.h"
            fi
        elif [ "$dir" = base ]; then
            [ "$header" = pc/pc.h ] ||
                complain "$file" "$header" "base/ includes only base/ and pc/pc.h"
        elif [ "$target" = pc ]; then
            [ "$header" = pc/pc.h ] ||
                complain "$file" "$header" "the viewer reaches the machine only through pc/pc.h"
        elif [ "$target" = driver ]; then
            complain "$file" "$header" "driver/ is the top of the viewer: nothing below it includes it"
        elif ! is_viewer "$target"; then
            complain "$file" "$header" "the viewer includes only its own folders and pc/pc.h"
        fi
    done < <(grep -H -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' \
                 "$dir"/*.h "$dir"/*.cpp "$dir"/*/*.h "$dir"/*/*.cpp 2>/dev/null |
             sed 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)"$/::\1/')
done
exit $broken
