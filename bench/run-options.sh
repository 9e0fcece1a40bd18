#!/usr/bin/env bash
# Measures what each find option costs: tovrik-extract on the benchmark's
# orders records (1,000,000 by default, CP932, from the page cache) with each
# option against the same run without it, on the list of customer ids and on
# the 300 rows of 2-3 word conditions; then a list of 100,000 customer codes
# (--no-limits) against one of 300, compiling included. Prints the median
# wall time of several runs, the ratio to the default and peak memory.
#
#   bench/run-options.sh [--lines N] [--runs R] [--data DIR] [--build DIR]
set -euo pipefail

script_name="run-options"
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
records=1000000
runs=5
seed=1
data_root=/tmp/tovrik-bench
build_dir="$repo_root/build"
tool=""
with_tool=1
while [[ $# -gt 0 ]]; do
    case $1 in
    --lines) records=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --data) data_root=$2; shift 2 ;;
    --build) build_dir=$2; shift 2 ;;
    -h | --help) sed -n '2,9p' "$0"; exit 0 ;;
    *) echo "$script_name: unknown argument $1" >&2; exit 2 ;;
    esac
done
tool="$build_dir/cli/tovrik-extract"
generator="$build_dir/bench/generate_bench_data"
# shellcheck source=bench/bench-common.sh
source "$repo_root/bench/bench-common.sh"
check_clock
build_missing_programs

folder="$data_root/options-$records-seed$seed"
if [[ ! -f $folder/records.csv ]]; then
    echo "generating $records orders records in $folder ..." >&2
    "$generator" --shape orders --records "$records" --seed "$seed" --out "$folder" >&2
fi
cd "$folder"
# Customer codes of the records, each a row of its own: 300 of them, and 100,000.
if [[ ! -f codes100000.lst ]]; then
    cut -d, -f3 records.csv | tail -n +2 | sort -u | shuf --random-source=<(yes) -n 100000 >codes.all
    head -300 codes.all | sed 's/$/\r/' >codes300.lst
    sed 's/$/\r/' codes.all >codes100000.lst
    rm codes.all
fi
has_time=0
[[ -x /usr/bin/time ]] && has_time=1

median_of() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# time_case OPTIONS... -- LIST: median seconds (as ms) and peak KiB of the tool.
declare -A wall peak
time_case() {
    local key=$1
    shift
    local times="" most=0 i start end kib
    for ((i = 0; i < runs; i++)); do
        if [[ $has_time -eq 1 ]]; then
            start=$(date +%s%N)
            /usr/bin/time -f %M -o time.out "$tool" "$@" >/dev/null
            end=$(date +%s%N)
            kib=$(tail -1 time.out)
            ((kib > most)) && most=$kib
        else
            start=$(date +%s%N)
            "$tool" "$@" >/dev/null
            end=$(date +%s%N)
        fi
        times+=" $(((end - start) / 1000000))"
    done
    wall[$key]=$(median_of "$times")
    peak[$key]=$most
}

printf '%-34s %10s %8s %10s\n' "case" "ms" "ratio" "peak MiB"
show() {  # show KEY BASEKEY
    printf '%-34s %10s %8s %10s\n' "$1" "${wall[$1]}" "$(decimal "${wall[$1]}" "${wall[$2]}" 2)" \
        "$(decimal "${peak[$1]}" 1024 1)"
}
for list in ids.lst combos.lst; do
    time_case "$list default" records.csv "$list"
    show "$list default" "$list default"
    for options in --ignore-case --ignore-width "--ignore-case --ignore-width" --whole-field --quoted \
        "--whole-field --quoted" --row-counts "--ignore-case --ignore-width --whole-field --quoted --row-counts"; do
        # shellcheck disable=SC2086  # the options are words
        time_case "$list $options" $options records.csv "$list"
        show "$list $options" "$list default"
    done
done
time_case "300 codes" --no-limits records.csv codes300.lst
show "300 codes" "300 codes"
time_case "100,000 codes" --no-limits records.csv codes100000.lst
show "100,000 codes" "300 codes"
time_case "100,000 codes --whole-field" --no-limits --whole-field records.csv codes100000.lst
show "100,000 codes --whole-field" "300 codes"
rm -f time.out
