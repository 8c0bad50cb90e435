#!/usr/bin/env bash
# The include check on a small tree of its own: quiet on includes that keep the flow one way,
# and naming each include that reaches back up or past an interface.
#   tests/layout/includes_test.sh
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/includes.sh"
tree=$(mktemp -d /tmp/vexo-includes.XXXXXX)
trap 'rm -rf "$tree"' EXIT
failed=0

put() {  # put FILE INCLUDE...: a file that includes the given headers
    local file=$1
    shift
    mkdir -p "$tree/$(dirname "$file")"
    for h in "$@"; do echo "#include \"$h\""; done >"$tree/$file"
}

# Includes every rule allows.
put pc/pc.h pc/cp437.h
put pc/cp437.h
put pc/crtc.cpp pc/crtc.h machine.h
put front/main.cpp driver/vexo_main.h front/select.h pc/machine.h pc/cp437.h
put front/select.cpp front/select.h front/terminal/terminal.h front/window/window.h \
    front/headless/headless.h front/display_settings.h
put front/picture/png.cpp front/picture/png.h front/picture/deflate_runs.h pc/machine.h
put front/terminal/pictures.cpp front/terminal/pictures.h front/picture/sixel.h \
    front/keys/keyboard.h front/script/shots.h pc/display.h
put front/window/window.cpp front/script/frame_image.h front/keys/keyboard.h pc/machine.h
put front/headless/headless.cpp front/script/shots.h front/keys/keyboard.h pc/display.h
put front/script/keyscript.cpp front/keys/keyboard.h front/keys/cp437_text.h pc/machine.h
put front/keys/keyboard.cpp front/keys/wheel.h pc/machine.h pc/pc.h
put driver/vexo_main.cpp driver/vexo_main.h view/view.h pc/pc.h cmdline/file_spec.h
put search/search_walk.cpp base/program_state.h display/frame_update.h display/console.h
put cmdline/listings.cpp keymap/key_table.h base/fatal.h pc/pc.h
put help/help_screen.cpp keymap/key_read.h display/vga.h
put base/program_state.h base/options.h pc/pc.h
put base/fatal.cpp base/fatal.h base/program_name.h pc/pc.h
put keymap/key_read.cpp keymap/key_read.h display/console.h
put display/frame_update.cpp base/program_state.h display/status_line.h view/view_moves.h
put driver/command_loop.cpp driver/command_loop.h base/program_state.h display/frame_update.h
put pc/host_library.cpp pc/host_library.h
put cmdline/zlib_calls.cpp cmdline/zlib_calls.h pc/host_library.h
put front/script/png_calls.cpp front/script/png_calls.h pc/host_library.h
put front/window/sdl_calls.cpp front/window/sdl_calls.h pc/host_library.h
put filemem/parse/cell_parser.cpp filemem/parse/cell_parser.h filemem/text_block.h pc/pc.h

out=$(bash "$check" "$tree")
rc=$?
if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "FAIL: a tree that keeps the rules was refused (exit $rc):"
    echo "$out"
    failed=1
fi

# One include against each rule, each with the file the check must name.
bad=(
    "pc/scan_out.cpp view/view.h"
    "pc/display_link.cpp front/terminal/terminal.h"
    "pc/cp437.h pc/pc.h"
    "pc/host_library.h pc/pc.h"
    "cmdline/archive_calls.cpp pc/machine.h"
    "front/script/png_calls.cpp pc/scan_out.h"
    "cmdline/cp437_out.cpp pc/cp437.h"
    "filemem/text_block.cpp pc/machine.h"
    "filemem/parse/line_count.cpp pc/cp437.h"
    "filemem/parse/cell_parser.cpp front/frame.h"
    "view/view.cpp front/displays.h"
    "search/search_command.cpp driver/waiting_keys.h"
    "help/help_screen.cpp driver/vexo_main.h"
    "help/help_panel.cpp driver/command_loop.h"
    "search/search_walk.cpp driver/program_state.h"
    "help/help_screen.cpp driver/key_read.h"
    "display/status_line.cpp driver/input_feed.h"
    "keymap/key_table.cpp driver/first_screen.h"
    "base/program_state.h cmdline/program_options.h"
    "base/fatal.cpp display/vga.h"
    "base/fatal.cpp driver/vexo_main.h"
    "base/program_state.h pc/machine.h"
    "base/options.h tests/support/test_main.h"
    "front/main.cpp driver/program_state.h"
    "front/terminal/terminal.cpp search/matcher.h"
    "front/window/window.cpp pc/scan_out.h"
    "display/vga.cpp tests/driver/viewer_run.h"
    "front/picture/sixel.cpp pc/display.h"
    "front/picture/kitty.cpp front/terminal/query.h"
    "front/picture/png.cpp front/keys/bios_keys.h"
    "front/keys/keyboard.cpp front/terminal/terminal.h"
    "front/keys/wheel.cpp front/select.h"
    "front/script/shots.cpp front/window/window.h"
    "front/script/keyscript.cpp front/headless/headless.h"
    "front/window/window.cpp front/terminal/output.h"
    "front/headless/headless.cpp front/window/window.h"
    "front/terminal/terminal.cpp front/headless/headless.h"
    "front/terminal/key_reading.cpp front/display_settings.h"
)
for pair in "${bad[@]}"; do
    read -r file header <<<"$pair"
    saved=$(cat "$tree/$file" 2>/dev/null || true)
    mkdir -p "$tree/$(dirname "$file")"
    echo "#include \"$header\"" >>"$tree/$file"
    out=$(bash "$check" "$tree")
    rc=$?
    if [ $rc -ne 1 ] || [ "$(wc -l <<<"$out")" -ne 1 ] ||
        [[ "$out" != "$file: includes \"$header\": "* ]]; then
        echo "FAIL: $file including $header was not reported alone (exit $rc):"
        echo "$out"
        failed=1
    fi
    printf '%s' "$saved" >"$tree/$file"
    [ -n "$saved" ] && echo >>"$tree/$file"
done

[ $failed -eq 0 ] && echo "the include check keeps every rule"
exit $failed
