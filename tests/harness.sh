# The shell tests' common part, sourced by the window tests on an X server of
# their own (tests/window/input_during_run_test.sh, tests/win/window-smoke) and
# by scripts/wine-run: skipping and failing, waiting, a work folder cleaned up
# on every exit, Xvfb with openbox, finding the window, wine's environment and
# the twips-to-pixels rule of the window's layout.
# shellcheck shell=bash

# Exit status 77 tells CTest the test was skipped.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

# Skips unless every tool is installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-missing-packages installs it)"
    done
}

# A failure is counted and told; the test goes on and ends with finish.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Waits up to $1 seconds for the command after it to succeed, trying again
# every $wait_step seconds.
wait_step=0.1
wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep "$wait_step"
    done
}

# The test's folder, its background processes (pids; Xvfb first once started)
# and its program (app_pid), all gone on every exit. A process already gone
# (the program after 終了) must not turn a passing test into a failing one, so
# nothing here may fail. A test adds its own last steps in cleanup_also.
work=$(mktemp -d)
# The program keeps its settings (find options, the folder shown last) in the
# test's folder, never the user's, and starts with none.
export XDG_CONFIG_HOME="$work/config"
pids=()
app_pid=""
cleanup_also() { :; }
cleanup() {
    local status=$?
    set +e
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    cleanup_also
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# An X server on a display number it picks itself, so that parallel runs do
# not clash, and openbox as its window manager when installed; skips when the
# server does not start.
start_x() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    wait_until 10 test -s "$work/display" || skip "Xvfb did not start: $(tail -3 "$work/xvfb.log")"
    export DISPLAY=":$(head -1 "$work/display")"
    if command -v openbox >/dev/null; then
        openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
        pids+=($!)
    fi
}

# Sets window to the program's window, found by its title (which names the
# find options in force, if any); xdotool search's options (--onlyvisible) may
# come first.
window=""
find_window() {
    window=$(xdotool search "$@" --name '^Tovrik Ver\.1\.0( ［.*］)?$' 2>/dev/null | head -1)
    [ -n "$window" ]
}

# Pixels for a length in twips at a number of pixels an inch, as both windows
# place their controls (form/form1_layout.h).
twips_to_pixels() {
    echo $((($1 * $2 + 720) / 1440))
}

# Wine as the project runs it: a prefix of its own, code page 932 (from the
# Japanese locale), no Mono or Gecko, whose installers would be asked for
# while the prefix is made. Sets wine_program; gives 1 when wine is missing.
# TOVRIK_WINEPREFIX names the prefix (default: ~/.cache/tovrik/wine-prefix).
wine_environment() {
    export WINEPREFIX="${TOVRIK_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tovrik/wine-prefix}"
    export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8
    # The 64-bit loader first: with wine32 installed, `wine` is the 32-bit one,
    # which cannot start a 64-bit program in a prefix made without it; the
    # 64-bit loader hands 32-bit programs to it by itself.
    wine_program=$(command -v wine64 || true)
    if [ -z "$wine_program" ] && [ -x /usr/lib/wine/wine64 ]; then wine_program=/usr/lib/wine/wine64; fi
    [ -n "$wine_program" ] || wine_program=$(command -v wine || true)
    [ -n "$wine_program" ]
}

# Removes Tovrik's settings from the wine prefix's registry (the find options
# and the folder shown last, under HKCU\Software\Tovrik): a window test
# starts as on a fresh system, and leaves nothing behind for the MSI's test,
# which finds that key gone after an uninstall.
wine_forget_settings() {
    "$wine_program" reg delete 'HKCU\Software\Tovrik' /f </dev/null >/dev/null 2>&1 || true
}

# Ends the test: status 1 when anything failed.
finish() {
    [ "$failures" -eq 0 ] || exit 1
}
