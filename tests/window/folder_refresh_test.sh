#!/usr/bin/env bash
# The file lists follow the folder, with real X input to the real program on
# an X server of its own (Xvfb, openbox): a list file saved while the window
# is open shows in File2 by itself; F5 reads the folder again (the chosen
# CSV's first line, rewritten in place, which the folder's change notices do
# not tell, names its new column); and in a folder of 20,000 files (10,000
# list files, 10,000 CSV files) Ctrl+A in File2 chooses every list file, and
# the window then takes the click on 開   始 that runs them all.
#
# What the window shows is read from what a run writes: the first list file
# in File2, a box ticked, every list file chosen.
#
# Usage: folder_refresh_test.sh PATH-TO-tovrik
# Exits 77 (skipped) only when Xvfb, xdotool or openbox is missing or the X
# server cannot start.
set -euo pipefail

app=${1:?usage: $0 PATH-TO-tovrik}

# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
need_tools Xvfb xdotool openbox
start_x
sleep 1

width=0
menu=0  # the menu bar's height: the controls' area begins below it
at() {
    local dpi=$((width * 1440 / 7200))
    echo "$(twips_to_pixels "$1" "$dpi") $(($(twips_to_pixels "$2" "$dpi") + menu))"
}
click() {
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(at "$1" "$2") click 1
}
# The places of the controls, in twips (form/form1_layout.h).
click_first_csv() { click 700 2520; }
click_first_list() { click 700 4680; }
click_start() { click 4687 367; }

window_is_open() { kill -0 "$app_pid" 2>/dev/null && find_window --onlyvisible; }
start_program() {
    QT_QPA_PLATFORM=xcb "$app" "$1" >>"$work/tovrik.log" 2>&1 &
    app_pid=$!
    wait_until 30 window_is_open || {
        echo "the window did not open:"
        cat "$work/tovrik.log"
        exit 1
    }
    width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    local height
    height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    menu=$((height - $(twips_to_pixels 6840 $((width * 1440 / 7200)))))
    sleep 0.5
}
stop_program() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}
output_is() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }

# A list file saved while the window is open, and F5.
small="$work/small"
mkdir "$small"
printf 'a\r\n1,2\r\n' >"$small/orders.csv"
printf '1\r\n' >"$small/m.lst"
start_program "$small/orders.csv"   # opens the folder with orders.csv chosen: its one column named "a"
printf '1\r\n' >"$small/0new.lst"     # sorts first in File2
sleep 1.5                             # the change notice, and the lists read again
click_first_list
click_start
if wait_until 20 output_is "$small/0new.csv" $'a\r\n1\r'; then
    echo "ok: a list file saved while the window is open shows in File2"
else
    fail "a list file saved while the window is open: $(ls "$small"; cat "$small/0new.csv" 2>/dev/null)"
fi

# The CSV's first line rewritten in place: a second column. The folder's
# notices tell of names, not of contents: F5 reads it again, and the column
# named anew is ticked.
printf 'a,b\r\n1,2\r\n' >"$small/orders.csv"
sleep 1
xdotool key F5
sleep 0.5
click_start
if wait_until 20 output_is "$small/0new.csv" $'a,b\r\n1,2\r'; then
    echo "ok: F5 reads the folder again and names the CSV's new column"
else
    fail "F5: 0new.csv is $(od -c "$small/0new.csv" | head -2)"
fi
stop_program

# 20,000 files: Ctrl+A in File2 chooses all 10,000 list files and the window answers the click on 開   始.
big="$work/big"
mkdir "$big"
(
    cd "$big"
    printf 'a\r\n1\r\n' >c00000.csv
    for i in $(seq -w 1 9999); do : >"c$i.csv"; done
    for i in $(seq -w 0 9999); do printf 'zz\r\n' >"l$i.lst"; done
)
start_program "$big/c00000.csv"
click_first_list
xdotool key ctrl+a
click_start
all_written() { [ "$(find "$big" -name 'l*.csv' | wc -l)" -eq 10000 ]; }
if wait_until 180 all_written; then
    echo "ok: Ctrl+A in File2 on 20,000 files chooses all 10,000 list files"
else
    fail "Ctrl+A on 20,000 files: $(find "$big" -name 'l*.csv' | wc -l) outputs of 10,000"
fi
stop_program
finish
echo "3 passed"
