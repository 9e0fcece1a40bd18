#!/usr/bin/env bash
# How long the Win32 window (tovrik.exe under wine, on an X server of its
# own) takes to answer on a folder of many files: it opens on N list files
# and N CSV files, then in File2 a click on the first row, Ctrl+A, a click
# on the fourth row and Shift+End, each given as real X input (xdotool) and
# timed by window_probe.exe until the list shows the rows chosen. Prints the
# figures; it never fails on a slow machine.
#
#   bench/win-window-lists.sh PATH/TO/tovrik.exe PATH/TO/window_probe.exe [N]
#
# N is 10000 by default (20,000 files). TOVRIK_WINEPREFIX names the wine
# prefix, as for the tests.
set -uo pipefail
exe=$(realpath "$1")
probe=$(realpath "$2")
count=${3:-10000}
# shellcheck source=tests/harness.sh
. "$(dirname "$0")/../tests/harness.sh"
wine_environment || skip "wine is not installed"
need_tools Xvfb xdotool
timeout 10 wineserver -w </dev/null >/dev/null 2>&1 || wineserver -k </dev/null >/dev/null 2>&1
cleanup_also() { wineserver -k </dev/null >/dev/null 2>&1; }
start_x

data="$work/data"
mkdir "$data"
(
  cd "$data"
  last=$((count - 1))
  for i in $(seq -w 0 "$last"); do printf 'a,b\r\n' >"f$i.csv"; printf 'zz\r\n' >"f$i.lst"; done
)
cp "$exe" "$data/tovrik.exe"
began=$(date +%s.%N)
(cd "$data" && exec "$wine_program" ./tovrik.exe </dev/null >"$work/app.out" 2>&1) &
app_pid=$!
wait_until 300 find_window --onlyvisible || { echo "the window did not appear"; exit 1; }
shown=$(date +%s.%N)
probe() { "$wine_program" "$probe" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
read -r _ _ dpi < <(probe size)
px() { twips_to_pixels "$1" "$dpi"; }
sleep 1

# One input, timed by the probe from the moment it is sent until COUNT rows are chosen.
timed() {  # COUNT XDOTOOL-ARGS...
  local wanted=$1 go="$work/go"
  shift
  rm -f "$go"
  "$wine_program" "$probe" time-selcount 109 "$wanted" "Z:$(printf '%s' "$go" | tr / '\\')" </dev/null >"$work/time.out" 2>/dev/null &
  local timer=$!
  sleep 1.5  # the probe started under wine, waiting for the go
  touch "$go"
  xdotool "$@"
  if wait "$timer"; then
    printf '%8.3f s' "$(echo "$(tr -d '\r' <"$work/time.out") / 1000" | bc -l)"
  else
    printf '  (not reached in 120 s)'
  fi
}
row() { echo "$(px 700) $(( $(px 4560) + (2 * $1 + 1) * $(probe row-height 109) / 2 ))"; }
first=$(timed 1 mousemove --window "$window" $(row 0) click 1)
all=$(timed "$count" key ctrl+a)
click=$(timed 1 mousemove --window "$window" $(row 3) click 1)
range=$(timed $((count - 3)) key shift+End)

echo "Win32 window under wine, $count list files and $count CSV files in the folder"
printf '  %-34s %8.3f s  (from the start of wine)\n' "open the folder" "$(echo "$shown - $began" | bc -l)"
printf '  %-34s %s\n' "click on the first row" "$first" "Ctrl+A in File2" "$all" "click on a row" "$click" "Shift+End" "$range"
