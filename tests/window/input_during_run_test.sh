#!/usr/bin/env bash
# Input made while a run goes on is dropped for good. The real program runs on
# an X server of its own (Xvfb, with openbox as the window manager) and gets
# real X input from xdotool during a run of a few seconds: a click on a column
# box and on the header option, Space or Enter on the focused 開始, the menu's
# access keys. After the run, and after the mouse has moved over the window,
# none of it may have happened: no second run, no box changed, no option
# ticked, the window still open. Closing the
# window is the exception: a click on 終了 or Alt+F4 during a run stops it and
# ends the program, leaving no temporary output and every old output whole.
# Last, SIGTERM during a run, and the X connection lost during one, must leave
# no temporary output.
#
# First, the program is started from a folder named in Shift JIS, which it
# must open, list and run in, as it does with any folder it sits in; and the
# first ↓ in File1 and in File2 chooses their first file.
#
# Usage: input_during_run_test.sh PATH-TO-tovrik
# Exits 77 (skipped) only when Xvfb, xdotool or openbox is missing or the X
# server cannot start; scripts/install-missing-packages installs them.
set -euo pipefail

app=${1:?usage: $0 PATH-TO-tovrik}

# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../harness.sh"
wait_step=0.02
need_tools Xvfb xdotool openbox

data="$work/data"
mkdir "$data"
start_x
sleep 1

# The program opens on the folder it sits in: a copy of it beside the data.
cp "$app" "$data/tovrik"

# A CSV of 24 million short lines (432 MB) and six list files whose one row
# needs a text that no line has, so every line is checked and nothing is
# written but the header: one pass serves all six, for a second or two.
lines=24000000
make_csv() {
    # yes ends on a broken pipe when head has its lines.
    { printf 'c0,c1\r\n'; yes $'a1,b22,c333,d4444\r' | head -n "$lines" || true; } >"$data/big.csv"
}
make_csv
for i in 1 2 3 4 5 6; do printf 'b22|d4444|zz\r\n' >"$data/l$i.lst"; done

width=0
menu=0  # the menu bar's height: the controls' area begins below it
# Window coordinates of a point given in twips, at the DPI that the window's
# width of 7200 twips shows.
at() {
    local dpi=$((width * 1440 / 7200))
    echo "$(twips_to_pixels "$1" "$dpi") $(($(twips_to_pixels "$2" "$dpi") + menu))"
}
click() {
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(at "$1" "$2") click 1
}
# The places of the controls, in twips.
click_first_csv() { click 700 2520; }
click_first_list() { click 700 4680; }
click_start() { click 4687 367; }
click_end() { click 6427 367; }
click_header_option() { click 1800 307; }
click_column_box_1() { click 3400 1290; }

window_is_open() {
    kill -0 "$app_pid" 2>/dev/null && find_window --onlyvisible
}

start_program() {
    QT_QPA_PLATFORM=xcb "${1:-$data/tovrik}" >>"$work/tovrik.log" 2>&1 &
    app_pid=$!
    wait_until 20 window_is_open || {
        echo "the window did not open:"
        cat "$work/tovrik.log"
        exit 1
    }
    find_window --onlyvisible
    width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    local height
    height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    menu=$((height - $(twips_to_pixels 6840 $((width * 1440 / 7200)))))
    sleep 0.3
}

stop_program() {
    if kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid"
        wait "$app_pid" 2>/dev/null || true
    fi
    app_pid=""
}

# The program has an output open in the data folder: a run goes on. On Linux
# the output being written has no name: /proc shows it as "$data/#123 (deleted)";
# on a file system without such files it is "$data/.l1.csv.XXXXXX".
run_under_way() {
    [ -n "$app_pid" ] || return 1
    local fd target
    for fd in /proc/"$app_pid"/fd/*; do
        target=$(readlink "$fd" 2>/dev/null) || continue
        case $target in "$data/#"* | "$data/.l"*) return 0 ;; esac
    done
    return 1
}
temporary_output_left() { compgen -G "$data/.l*.csv.*" >/dev/null; }
all_outputs_written() {
    for i in 1 2 3 4 5 6; do [ -f "$data/l$i.csv" ] || return 1; done
    ! run_under_way
}
outputs_identity() {
    stat -c '%n %i %Y' "$data"/l*.csv
}

# Starts the program and a run on the CSV with every list file chosen; with an
# argument, each output is there beforehand with that text.
start_run_on_every_list() {
    # An output of a program stopped in the middle of a run stays as a temporary file.
    rm -f "$data"/l*.csv "$data"/.l*.csv.*
    if [ $# -gt 0 ]; then
        for i in 1 2 3 4 5 6; do printf '%s' "$1" >"$data/l$i.csv"; done
    fi
    start_program
    click_first_csv
    click_first_list
    xdotool key ctrl+a
    sleep 0.2
    click_start
}

# One case: start a run on every list file, give the input while it goes on,
# then check. Returns 2 when the run was over before the input was given.
input_during_run() {
    local name=$1 input=$2 check=$3
    start_run_on_every_list
    wait_until 30 run_under_way || {
        fail "$name: the run did not start"
        stop_program
        return 0
    }
    sleep 0.7 # the progress shows from half a second on
    $input
    if all_outputs_written; then
        stop_program
        return 2
    fi
    wait_until 120 all_outputs_written || {
        fail "$name: the run did not end"
        stop_program
        return 0
    }
    local before
    before=$(outputs_identity)
    # Input kept back was carried out at the next event, such as a mouse move.
    for xy in "100 100" "300 200" "200 300" "150 120"; do
        # shellcheck disable=SC2086
        xdotool mousemove --window "$window" $xy 2>/dev/null || true # the window may be gone
        sleep 0.1
    done
    sleep 1.5
    if ! window_is_open; then
        fail "$name: the window closed after the run"
    elif run_under_way || [ "$(outputs_identity)" != "$before" ]; then
        fail "$name: a second run rewrote the outputs after the run"
    else
        $check
    fi
    stop_program
}

# The boxes as the run left them: one more run, on l1.lst alone, shows them in its output.
boxes_unchanged() {
    click_first_list
    local before
    before=$(stat -c %i "$data/l1.csv")
    click_start
    wait_until 30 bash -c '[ "$(stat -c %i "$1")" != "$2" ] && ! compgen -G "$3" >/dev/null' _ \
        "$data/l1.csv" "$before" "$data/.l*.csv.*" || {
        fail "column box and header option: the run after it did not run"
        return
    }
    local header
    header=$(cat "$data/l1.csv")
    if [ "$header" = $'c0,c1\r' ]; then
        echo "ok: column box and header option"
    else
        fail "column box and header option: a click during the run changed the choices (output now \"$header\")"
    fi
}
nothing_else() { echo "ok: $name"; }
# The menu took nothing: no option ticked, so the title is as it was.
title_unchanged() {
    local title
    title=$(xdotool getwindowname "$window")
    if [ "$title" = "Tovrik Ver.1.0" ]; then
        echo "ok: $name"
    else
        fail "$name: the menu took the keys during the run (the title is now '$title')"
    fi
}

# Closing the window during a run stops the run and ends the program: no
# temporary output stays, and each output is its old text or, for a list file
# done before the close, its whole new one. Returns 2 when the run was over
# before the input was given.
old_output=$'old\r\n'
close_during_run() {
    local name=$1 input=$2
    start_run_on_every_list "$old_output"
    wait_until 30 run_under_way || {
        fail "$name: the run did not start"
        stop_program
        return 0
    }
    sleep 0.7 # the progress shows from half a second on
    local began=$SECONDS
    $input
    if ! wait_until 10 bash -c "! kill -0 $app_pid 2>/dev/null"; then
        fail "$name during a run: the program did not end"
        stop_program
        return 0
    fi
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    local kept=0 i text
    for i in 1 2 3 4 5 6; do
        text=$(cat "$data/l$i.csv"; echo .)
        if [ "$text" = "$old_output." ]; then
            kept=$((kept + 1))
        elif [ "$text" != $'c0,c1\r\n.' ]; then
            fail "$name during a run: l$i.csv is neither its old text nor its new one: $(od -c "$data/l$i.csv" | head -3)"
            return 0
        fi
    done
    if [ $status -ne 0 ]; then
        fail "$name during a run: exit status $status"
    elif temporary_output_left; then
        fail "$name during a run: a temporary output was left behind: $(ls -a "$data")"
    elif [ $kept -eq 0 ]; then
        return 2
    else
        echo "ok: $name during a run ends the program ($((SECONDS - began)) s or less; $kept old outputs kept)"
    fi
}

clicks_on_boxes() {
    click_column_box_1
    click_header_option
}
space_on_start() { xdotool key space; }
enter_on_start() { xdotool key Return; }
press_alt_f4() { xdotool key alt+F4; }
menu_keys() { xdotool key --delay 100 alt+o q F10 q; }

# The program in a folder named in Shift JIS (受注) opens on it: its CSV and
# list file are there to choose, and a run writes beside them.
sjis_folder="$data/$(printf '\x8e\xf3\x92\x8d')"
mkdir "$sjis_folder"
cp "$app" "$sjis_folder/tovrik"
printf 'id,city\r\n1,Tokyo\r\n2,Osaka\r\n' >"$sjis_folder/orders.csv"
printf 'Tokyo\r\n' >"$sjis_folder/tokyo.lst"
start_program "$sjis_folder/tovrik"
click_first_csv
click_first_list
click_start
if wait_until 20 test -f "$sjis_folder/tokyo.csv" && [ "$(cat "$sjis_folder/tokyo.csv")" = $'id,city\r\n1,Tokyo\r' ]; then
    echo "ok: opens on its own folder named in Shift JIS"
else
    fail "the program in a folder named in Shift JIS did not open on it"
fi
stop_program

# From the keyboard alone: Tab to File1, ↓, Tab to File2, ↓, then 開始 (the
# focus order is 開始, 終了, Dir1, File1, Drive1, File2). The first ↓ of each
# list chooses its first file, so the run reads c1.csv with l1.lst alone.
keys_folder="$work/keys"
mkdir "$keys_folder"
cp "$app" "$keys_folder/tovrik"
printf 'h\r\nfrom c1\r\n' >"$keys_folder/c1.csv"
printf 'h\r\nfrom c2\r\n' >"$keys_folder/c2.csv"
printf 'from\r\n' >"$keys_folder/l1.lst"
printf 'from\r\n' >"$keys_folder/l2.lst"
start_program "$keys_folder/tovrik"
xdotool key Tab Tab Tab Down Tab Tab Down
sleep 0.3
click_start
if wait_until 20 test -f "$keys_folder/l1.csv" && [ "$(cat "$keys_folder/l1.csv")" = $'h\r\nfrom c1\r' ] &&
    ! [ -e "$keys_folder/l2.csv" ]; then
    echo "ok: the first ↓ in File1 and in File2 chooses the first file"
else
    fail "the first ↓ in File1 and File2 did not choose c1.csv and l1.lst alone: $(ls "$keys_folder")"
fi
stop_program

cases=(
    "column box and header option|clicks_on_boxes|boxes_unchanged"
    "Space on 開始|space_on_start|nothing_else"
    "Enter on 開始|enter_on_start|nothing_else"
    "Alt+O, Q and F10, Q on the menu|menu_keys|title_unchanged"
    "click on 終了|click_end|"
    "Alt+F4|press_alt_f4|"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name input check <<<"$entry"
    # On a fast machine the run may be over too soon: more lines make it longer.
    for attempt in 1 2 3; do
        status=0
        if [ -n "$check" ]; then
            input_during_run "$name" "$input" "$check" || status=$?
        else
            close_during_run "$name" "$input" || status=$?
        fi
        [ $status -ne 2 ] && break
        echo "$name: the run was over before the input was given; doubling the CSV"
        lines=$((lines * 2))
        make_csv
    done
    [ $status -eq 2 ] && fail "$name: every run was over before the input was given"
done

# SIGTERM in the middle of a run (logging out, say) ends the program as the
# signal would, with status 143, and leaves no temporary output behind.
start_run_on_every_list
if ! wait_until 30 run_under_way; then
    fail "SIGTERM during a run: the run did not start"
    stop_program
else
    kill -TERM "$app_pid"
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    if [ $status -ne 143 ]; then
        fail "SIGTERM during a run: exit status $status, not 143"
    elif temporary_output_left; then
        fail "SIGTERM during a run: a temporary output was left behind"
    else
        echo "ok: SIGTERM during a run"
    fi
fi

# The X connection lost in the middle of a run (the session closed, a remote
# display dropped): the toolkit ends the program, which leaves no temporary
# output behind. The X server goes last: nothing after this needs it.
start_run_on_every_list
if ! wait_until 30 run_under_way; then
    fail "X connection lost during a run: the run did not start"
    stop_program
else
    kill -KILL "${pids[0]}"
    wait_until 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "X connection lost during a run: the program did not end"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    if temporary_output_left; then
        fail "X connection lost during a run: a temporary output was left behind"
    else
        echo "ok: X connection lost during a run"
    fi
fi

total=$((${#cases[@]} + 3))
if [ $failures -ne 0 ]; then
    echo "$((total - failures)) passed, $failures failed"
    exit 1
fi
echo "$total passed, 0 failed"
