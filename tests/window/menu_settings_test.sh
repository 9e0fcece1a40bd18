#!/usr/bin/env bash
# The menu bar and the settings with real X input to the real program on an X
# server of its own (Xvfb, openbox): an option ticked with the mouse (a click
# on オプション, then on the item), with Alt and Enter, with F10 and an access
# key, and with Alt+O and one; the title says which are in force, and a run
# writes what they make. 終了, a start again: the options are kept and the
# window opens on the folder shown last. In a settings folder no one may
# write, an option still holds for the run but is not kept.
#
# Usage: menu_settings_test.sh PATH-TO-tovrik
# Exits 77 (skipped) only when Xvfb, xdotool or openbox is missing or the X
# server cannot start.
set -euo pipefail

app=${1:?usage: $0 PATH-TO-tovrik}

# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
need_tools Xvfb xdotool openbox
start_x
sleep 1

data="$work/data"
mkdir -p "$data/sub"
cp "$app" "$data/tovrik"  # it opens on its own folder
printf 'id,code\r\n1,C001\r\n2,C0012\r\n3,c001\r\n' >"$data/orders.csv"
printf 'c001\r\n' >"$data/c001.lst"
printf 'h\r\nx\r\nxy\r\n' >"$data/sub/s.csv"
printf 'x\r\nz\r\n' >"$data/sub/t.lst"
ini="$XDG_CONFIG_HOME/Tovrik/Tovrik.ini"

width=0 menu=0
at() {
    local dpi=$((width * 1440 / 7200))
    echo "$(twips_to_pixels "$1" "$dpi") $(($(twips_to_pixels "$2" "$dpi") + menu))"
}
click() {
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(at "$1" "$2") click 1
    sleep 0.3
}
title() { xdotool getwindowname "$window" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }
window_is_open() { kill -0 "$app_pid" 2>/dev/null && find_window --onlyvisible; }
start_program() {
    QT_QPA_PLATFORM=xcb "$@" >>"$work/tovrik.log" 2>&1 &
    app_pid=$!
    wait_until 30 window_is_open || {
        echo "the window did not open:"
        cat "$work/tovrik.log"
        exit 1
    }
    local geometry
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    width=${geometry% *}
    menu=$((${geometry#* } - $(twips_to_pixels 6840 $((width * 1440 / 7200)))))
    sleep 0.5
}
# 終了 ends the program as the user ends it, the folder shown kept.
end_program() {
    click 6427 367
    wait_until 10 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "終了 did not end the program"
    app_pid=""
}
# The open menu: the program's window on top that is not the main one.
popup=""
find_popup() {
    popup=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$window" | tail -1)
    [ -n "$popup" ]
}
# Clicks item $1 (from 0) of the $2 items of the open menu.
click_popup_item() {
    local geometry height
    geometry=$(xdotool getwindowgeometry "$popup" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    height=${geometry#* }
    xdotool mousemove --window "$popup" 40 $(((2 * $1 + 1) * height / (2 * $2))) click 1
}
output_is() { [ -f "$1" ] && [ "$(od -An -c "$1" | tr -d ' \n')" = "$2" ]; }

start_program "$data/tovrik"
title_is "Tovrik Ver.1.0" || fail "the title at start is '$(title)'"
menu_top=$((menu / 2))

# The mouse: オプション, then 項目全体が同一であるものだけ抽出する (the third of six).
xdotool mousemove --window "$window" 20 "$menu_top" click 1
if wait_until 5 find_popup; then
    click_popup_item 2 6
    wait_until 5 title_is "Tovrik Ver.1.0 ［項目全体］" || fail "a click on the third item left the title '$(title)'"
else
    fail "a click on オプション opened no menu"
fi
# Alt steps into the menu bar, Enter opens オプション, Enter takes its first
# item: 大文字と小文字を区別する is unticked.
xdotool key alt
sleep 0.3
xdotool key Return
sleep 0.3
xdotool key Return
wait_until 5 title_is "Tovrik Ver.1.0 ［大小文字同一・項目全体］" || fail "Alt, Enter, Enter left the title '$(title)'"
# F10 opens オプション; Q ticks ダブルクォート…, and Alt+O, Q unticks it again.
xdotool key F10
sleep 0.3
xdotool key q
wait_until 5 title_is "Tovrik Ver.1.0 ［大小文字同一・項目全体・引用符］" || fail "F10, Q left the title '$(title)'"
xdotool key alt+o
sleep 0.3
xdotool key q
wait_until 5 title_is "Tovrik Ver.1.0 ［大小文字同一・項目全体］" || fail "Alt+O, Q left the title '$(title)'"
# Esc closes the menu with nothing changed.
xdotool key alt+o
sleep 0.3
xdotool key Escape
sleep 0.3
title_is "Tovrik Ver.1.0 ［大小文字同一・項目全体］" || fail "Alt+O, Esc left the title '$(title)'"

# A run: c001 holds for C001 as a whole field, in any letter case, not for C0012.
click 700 2520  # orders.csv
click 700 4680  # c001.lst
click 4687 367  # 開   始
if wait_until 20 output_is "$data/c001.csv" 'id,code\r\n1,C001\r\n3,c001\r\n'; then
    echo "ok: the options ticked in the menu make the run"
else
    fail "c001.csv is $(od -c "$data/c001.csv" 2>/dev/null | head -3)"
fi
end_program

# Kept: the options and the folder shown last, where the program opens again.
grep -qx 'ignore-case=true' "$ini" && grep -qx 'whole-field=true' "$ini" && grep -qx 'quoted=false' "$ini" ||
    fail "the settings file holds: $(cat "$ini" 2>/dev/null)"
start_program "$data/tovrik"
title_is "Tovrik Ver.1.0 ［大小文字同一・項目全体］" || fail "started again, the title is '$(title)'"
end_program
start_program "$data/tovrik" "$data/sub"  # a folder given: shown, then kept
end_program
start_program "$data/tovrik"
click 700 2520  # s.csv, when the window opened on sub
click 700 4680  # t.lst
click 4687 367
wait_until 20 output_is "$data/sub/t.csv" 'h\r\nx\r\n' || fail "started again, the window did not open on sub: $(ls "$data/sub")"

# A settings folder no one may write in (root neither, where the file system
# lets the immutable flag be set): ticked with Alt+O and R, the row counts
# hold for the run, which writes t_件数.csv, but they are not kept.
before=$(cat "$ini")
chmod a-w "$XDG_CONFIG_HOME/Tovrik"
chattr +i "$XDG_CONFIG_HOME/Tovrik" 2>/dev/null && cleanup_also() { chattr -i "$XDG_CONFIG_HOME/Tovrik"; }
if touch "$XDG_CONFIG_HOME/Tovrik/probe" 2>/dev/null; then
    echo "the settings folder cannot be made read-only here: its case is left out"
else
    xdotool key alt+o
    sleep 0.3
    xdotool key r
    wait_until 5 title_is "Tovrik Ver.1.0 ［大小文字同一・項目全体・行ごとの件数］" || fail "Alt+O, R left the title '$(title)'"
    rm -f "$data/sub/t.csv"
    click 4687 367
    # In the CSV's encoding, CP932.
    report=$(printf '行番号,件数,条件\r\n1,1,x\r\n2,0,z\r\n' | iconv -f UTF-8 -t CP932 | od -An -tx1)
    wait_until 20 test -f "$data/sub/t_件数.csv" && [ "$(od -An -tx1 <"$data/sub/t_件数.csv")" = "$report" ] ||
        fail "the row counts wrote $(od -c "$data/sub/t_件数.csv" 2>/dev/null | head -3)"
    end_program
    [ "$(cat "$ini")" = "$before" ] || fail "the read-only settings file changed: $(cat "$ini")"
    start_program "$data/tovrik"
    title_is "Tovrik Ver.1.0 ［大小文字同一・項目全体］" || fail "the option not kept shows in the title '$(title)'"
    end_program
fi
finish
echo "ok: the menu by mouse and keys, the options kept, the folder shown last, a read-only settings folder"
