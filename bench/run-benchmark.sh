#!/usr/bin/env bash
# Measures tovrik-extract on a generated CP932 CSV of order records (2,000,000
# records by default, about 360 MB, read from the page cache) next to
# LC_ALL=C grep -F -f, ripgrep (when installed) and wc -l, the floor of reading
# the lines at all. Prints the median wall time of several runs, MB/s, peak
# memory and the tool's time as a ratio of each of the others.
#
# Timing is done here with date +%s%N; peak memory (max RSS) comes from
# /usr/bin/time (GNU time). Needs bash, coreutils, grep, cmake and g++ to build
# the generator and the tool; ripgrep and GNU time are optional.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: bench/run-benchmark.sh [options]
  --lines N     records in the CSV, header not counted (default 2000000)
  --seed S      seed of the generated data (default 1)
  --runs R      timed runs of each case; the median is shown (default 5)
  --data DIR    folder for the data and the outputs (default /tmp/tovrik-bench)
  --build DIR   build folder holding cli/tovrik-extract and bench/generate_bench_data
                (default build in the repository; built with cmake if missing)
  --tool PATH   the tovrik-extract binary to measure (default BUILD/cli/tovrik-extract)
  --half        also measure at half the line count, to show growth with size
  --no-tool     measure only grep, ripgrep and wc -l
  -h, --help    this text
EOF
}

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
records=2000000
seed=1
runs=5
data_root=/tmp/tovrik-bench
build_dir="$repo_root/build"
tool=""
with_half=0
with_tool=1

die() {
    echo "run-benchmark: $*" >&2
    exit 1
}

need_value() {
    [[ $# -ge 2 && -n $2 ]] || die "$1 needs a value (see --help)"
}

while [[ $# -gt 0 ]]; do
    case $1 in
        --lines) need_value "$@"; records=$2; shift 2 ;;
        --seed) need_value "$@"; seed=$2; shift 2 ;;
        --runs) need_value "$@"; runs=$2; shift 2 ;;
        --data) need_value "$@"; data_root=$2; shift 2 ;;
        --build) need_value "$@"; build_dir=$(realpath -m "$2"); shift 2 ;;
        --tool) need_value "$@"; tool=$(realpath -m "$2"); shift 2 ;;
        --half) with_half=1; shift ;;
        --no-tool) with_tool=0; shift ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; die "unknown option: $1" ;;
    esac
done

[[ $records =~ ^[0-9]+$ && $records -ge 10 ]] || die "--lines must be a whole number of at least 10"
[[ $seed =~ ^[0-9]+$ ]] || die "--seed must be a whole number"
[[ $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || die "--runs must be a whole number of at least 1"
[[ -n $tool ]] || tool="$build_dir/cli/tovrik-extract"
generator="$build_dir/bench/generate_bench_data"

# ---------------------------------------------------------------- requirements

for command in grep wc date sort cmp head tail tr realpath; do
    command -v "$command" >/dev/null || die "'$command' is missing (coreutils or grep); it is needed to run the benchmark"
done
date +%s%N | grep -qE '^[0-9]{19}$' || die "date does not give nanoseconds (+%s%N); GNU coreutils' date is needed"

have_rg=0
if command -v rg >/dev/null; then
    have_rg=1
else
    echo "note: ripgrep (rg) is not installed; its rows are left out (apt-get install ripgrep)"
fi

have_time=0
if [[ -x /usr/bin/time ]] && /usr/bin/time -f %M -o /dev/null true 2>/dev/null; then
    have_time=1
else
    echo "note: GNU time (/usr/bin/time) is missing, so peak memory is shown as n/a; install it with: apt-get install time"
fi

# ---------------------------------------------------------------- building

build_targets() {
    command -v cmake >/dev/null || die "cmake is missing, so $* cannot be built (apt-get install cmake g++)"
    echo "building $* in $build_dir ..."
    if ! cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >"$data_root/cmake-configure.log" 2>&1; then
        return 1
    fi
    cmake --build "$build_dir" -j2 --target "$@" >"$data_root/cmake-build.log" 2>&1
}

mkdir -p "$data_root"

missing_targets=()
[[ -x $generator ]] || missing_targets+=(generate_bench_data)
if [[ $with_tool -eq 1 && ! -x $tool && $tool == "$build_dir/cli/tovrik-extract" ]]; then
    missing_targets+=(tovrik-extract)
fi
if [[ ${#missing_targets[@]} -gt 0 ]] && ! build_targets "${missing_targets[@]}"; then
    echo "note: the cmake build failed (see $data_root/cmake-configure.log and cmake-build.log)"
fi
if [[ ! -x $generator ]]; then
    # The generator has no dependency beyond the C++ library, so it can still be
    # built on its own while the rest of the project does not build.
    command -v g++ >/dev/null || die "the data generator could not be built: g++ is missing"
    generator="$data_root/generate_bench_data"
    echo "building the data generator on its own with g++ ..."
    g++ -std=c++20 -O2 -I"$repo_root" "$repo_root"/bench/*.cpp -o "$generator" ||
        die "the data generator could not be built"
fi
if [[ $with_tool -eq 1 && ! -x $tool ]]; then
    die "tovrik-extract not found at $tool and it could not be built; give --tool PATH or --build DIR, or measure the others alone with --no-tool"
fi

# ---------------------------------------------------------------- data

# Prints the folder holding the data for a record count, generating it unless
# a complete set for the same seed and size is already there.
prepare_data() {
    local count=$1
    local folder="$data_root/records-$count-seed$seed"
    local info="$folder/records.info"
    if [[ -f $info ]] && grep -qx "seed=$seed" "$info" && grep -qx "records=$count" "$info" &&
        [[ -f $folder/records.csv && $(stat -c %s "$folder/records.csv") == "$(info_value "$info" bytes)" ]]; then
        echo "reusing the data in $folder" >&2
    else
        echo "generating $count records (seed $seed) in $folder ..." >&2
        "$generator" --records "$count" --seed "$seed" --out "$folder" >&2 || die "the data generator failed"
    fi
    # Turn the id list into grep's pattern file: no comment lines, no CR LF.
    grep -v "^'" "$folder/ids.lst" | tr -d '\r' >"$folder/ids.patterns"
    echo "$folder"
}

info_value() {
    grep "^$2=" "$1" | cut -d= -f2
}

# ---------------------------------------------------------------- measuring

# Results of the measured cases, by case key.
declare -A case_label case_size case_bytes case_selected case_median_ns case_cpu_cs case_rss_kb
case_order=()

# measure KEY LABEL LINES CSV OUTPUT MODE -- COMMAND...
# Runs COMMAND $runs times and keeps the median wall time, the median CPU time
# (user + system, which shows how many cores were kept busy), the largest max
# RSS and the number of lines selected. MODE says where the selected lines go:
#   stdout  COMMAND prints them and they are sent to OUTPUT (grep, rg);
#   writes  COMMAND writes OUTPUT itself (tovrik-extract);
#   count   COMMAND prints a line count (wc -l).
# OUTPUT is removed before each run: writing a fresh file is part of the work.
measure() {
    local key=$1 label=$2 lines=$3 csv=$4 output=$5 mode=$6
    shift 7
    local times=() cpu_times=() rss_max=0 run start end status usage user_time system_time rss
    local rss_file="$data_root/.max-rss" log_file="$data_root/.run.log" err_file="$data_root/.run.err" stdout_file
    if [[ $mode == stdout ]]; then stdout_file=$output; else stdout_file=$log_file; fi
    local time_prefix=()
    [[ $have_time -eq 0 ]] || time_prefix=(/usr/bin/time -f '%U %S %M' -o "$rss_file")
    for ((run = 1; run <= runs; run++)); do
        [[ $mode == count ]] || rm -f "$output"
        # Write back what earlier runs (and the generator) left dirty, so that the
        # kernel's flushing does not land in the middle of a timed run.
        sync
        status=0
        start=$(date +%s%N)
        "${time_prefix[@]}" "$@" >"$stdout_file" 2>"$err_file" || status=$?
        end=$(date +%s%N)
        # grep and rg say 1 when nothing matched; any other failure stops the benchmark.
        if [[ $status -ne 0 && ! ($status -eq 1 && $mode == stdout) ]]; then
            cat "$err_file" >&2
            [[ $mode == stdout ]] || cat "$log_file" >&2
            die "'$*' failed with status $status"
        fi
        times+=($((end - start)))
        if [[ $have_time -eq 1 ]]; then
            usage=$(tail -n 1 "$rss_file")  # GNU time puts a note on a non-zero status before it
            read -r user_time system_time rss <<<"$usage"
            # User and system seconds come with two decimals: add them up in hundredths.
            cpu_times+=($((10#${user_time/./} + 10#${system_time/./})))
            [[ $rss -le $rss_max ]] || rss_max=$rss
        fi
    done
    local sorted
    mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
    case_order+=("$key")
    case_label[$key]=$label
    case_size[$key]=$lines
    case_bytes[$key]=$(stat -c %s "$csv")
    case_median_ns[$key]=${sorted[$((runs / 2))]}
    case_rss_kb[$key]=$rss_max
    if [[ $have_time -eq 1 ]]; then
        mapfile -t sorted < <(printf '%s\n' "${cpu_times[@]}" | sort -n)
        case_cpu_cs[$key]=${sorted[$((runs / 2))]}
    fi
    if [[ $mode == count ]]; then
        case_selected[$key]=$(tr -s ' ' <"$log_file" | cut -d' ' -f1)
    else
        case_selected[$key]=$(wc -l <"$output")
    fi
    rm -f "$log_file" "$err_file"
}

# The tool writes LIST.csv beside LIST.lst; its status texts go to the log.
tool_output_of() {
    echo "${1%.lst}.csv"
}

check_tool_against_grep() {
    local folder=$1
    local expected
    expected=$(info_value "$folder/records.info" ids_selected)
    "$tool" --columns all --no-header "$folder/records.csv" "$folder/ids.lst" >"$data_root/.check.log" 2>&1 ||
        { cat "$data_root/.check.log" >&2; die "tovrik-extract failed on ids.lst"; }
    LC_ALL=C grep -F -f "$folder/ids.patterns" "$folder/records.csv" >"$folder/grep-ids.out" || true
    if ! cmp -s "$(tool_output_of "$folder/ids.lst")" "$folder/grep-ids.out"; then
        echo "tovrik-extract and grep -F -f select different lines on $folder/ids.lst:" >&2
        echo "  tovrik-extract: $(wc -l <"$(tool_output_of "$folder/ids.lst")") lines in $(tool_output_of "$folder/ids.lst")" >&2
        echo "  grep -F -f:     $(wc -l <"$folder/grep-ids.out") lines in $folder/grep-ids.out" >&2
        cmp "$(tool_output_of "$folder/ids.lst")" "$folder/grep-ids.out" >&2 || true
        die "the outputs must be identical byte for byte; stopping before any timing"
    fi
    echo "check: tovrik-extract and grep -F -f select the same $(wc -l <"$folder/grep-ids.out") lines (byte for byte) on ids.lst; the generator expects $expected"
}

# Warns when a list selects a different number of lines than the generator counted.
note_expected() {
    local key=$1 folder=$2 field=$3
    local expected
    expected=$(info_value "$folder/records.info" "$field")
    if [[ ${case_selected[$key]} != "$expected" ]]; then
        notes+=("${case_label[$key]} at ${case_size[$key]} records selected ${case_selected[$key]} lines; the generator expects $expected")
    fi
}

notes=()

run_cases() {
    local count=$1 suffix=$2
    local folder
    folder=$(prepare_data "$count")
    echo "warming the page cache with $folder ..."
    cat "$folder"/records.csv "$folder"/*.lst >/dev/null
    local csv="$folder/records.csv"
    local lines=$((count + 1))
    [[ $with_tool -eq 0 ]] || check_tool_against_grep "$folder"

    echo "timing ($runs runs each) on $lines lines ..."
    if [[ $with_tool -eq 1 ]]; then
        local list
        for list in ids ids10 combos; do
            measure "tool-$list$suffix" "tovrik-extract $list.lst" "$lines" "$csv" \
                "$(tool_output_of "$folder/$list.lst")" writes -- \
                "$tool" --columns all --no-header "$csv" "$folder/$list.lst"
            note_expected "tool-$list$suffix" "$folder" "${list}_selected"
        done
    fi
    measure "grep$suffix" "grep -F -f ids.patterns" "$lines" "$csv" "$folder/grep-ids.out" stdout -- \
        env LC_ALL=C grep -F -f "$folder/ids.patterns" "$csv"
    note_expected "grep$suffix" "$folder" ids_selected
    if [[ $have_rg -eq 1 ]]; then
        measure "rg$suffix" "rg -E shift_jis -F -f ids.patterns" "$lines" "$csv" "$folder/rg-ids.out" stdout -- \
            rg --no-config -E shift_jis -F -f "$folder/ids.patterns" "$csv"
        note_expected "rg$suffix" "$folder" ids_selected
    fi
    measure "wc$suffix" "wc -l" "$lines" "$csv" - count -- wc -l "$csv"
}

# ---------------------------------------------------------------- reporting

# Whole numbers only, so the script needs no calculator.
decimal() {  # decimal VALUE SCALE DIGITS: VALUE/SCALE with DIGITS decimals
    local value=$1 scale=$2 digits=$3 factor=1 i
    for ((i = 0; i < digits; i++)); do factor=$((factor * 10)); done
    local scaled=$(((value * factor + scale / 2) / scale))
    if [[ $digits -eq 0 ]]; then
        echo "$scaled"
    else
        printf '%d.%0*d' $((scaled / factor)) "$digits" $((scaled % factor))
    fi
}

ratio() {  # ratio KEY OTHER_KEY: the tool's time over the other's, or "-"
    local other=$2
    if [[ -n ${case_median_ns[$other]:-} ]]; then
        echo "$(decimal "${case_median_ns[$1]}" "${case_median_ns[$other]}" 2)x"
    else
        echo "-"
    fi
}

print_table() {
    local cpu
    cpu=$(lscpu 2>/dev/null | grep -m1 'Model name' | cut -d: -f2 | sed 's/^ *//' || true)
    [[ -n $cpu ]] || cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
    echo
    echo "Tovrik benchmark, $(date '+%Y-%m-%d %H:%M %Z'), $(nproc) CPUs, $cpu"
    echo "data: seed $seed in $data_root; CSV read from the page cache; median of $runs runs; MB = 10^6 bytes"
    echo "load average (1, 5, 15 min) before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
    local load_whole=${load_before%%.*}
    local load_tenths=${load_before#*.}
    if [[ $load_whole -gt 0 || ${load_tenths:0:1} -ge 5 ]]; then
        echo "warning: the machine was busy when the benchmark began; the times may be skewed by other work"
    fi
    if [[ $with_tool -eq 1 ]]; then
        local built_from=""
        if [[ $tool == "$repo_root"/* ]]; then
            built_from=" (working tree at $(git -C "$repo_root" describe --always --dirty 2>/dev/null || echo "unknown commit"))"
        fi
        echo "tool: $tool$built_from"
        echo "tovrik-extract runs with --columns all --no-header; the ratios are its time over the other's, on the same file"
    fi
    echo
    printf '%-36s %9s %8s %9s %6s %6s %8s %8s %7s %7s\n' case "lines in" selected "median s" "CPU s" "MB/s" "RSS MiB" \
        "vs grep" "vs rg" "vs wc"
    printf '%s\n' "$(printf '%.0s-' {1..113})"
    local key suffix
    for key in "${case_order[@]}"; do
        suffix=""
        [[ $key == *-half ]] && suffix=-half
        local seconds cpu rate rss to_grep="" to_rg="" to_wc=""
        seconds=$(decimal "${case_median_ns[$key]}" 1000000000 3)
        rate=$(decimal $((case_bytes[$key] * 1000)) "${case_median_ns[$key]}" 0)
        if [[ $have_time -eq 1 ]]; then
            rss=$(decimal "${case_rss_kb[$key]}" 1024 1)
            cpu=$(decimal "${case_cpu_cs[$key]}" 100 2)
        else
            rss=n/a
            cpu=n/a
        fi
        if [[ $key == tool-* ]]; then
            to_grep=$(ratio "$key" "grep$suffix")
            to_rg=$(ratio "$key" "rg$suffix")
            to_wc=$(ratio "$key" "wc$suffix")
        fi
        printf '%-36s %9s %8s %9s %6s %6s %8s %8s %7s %7s\n' "${case_label[$key]}" "${case_size[$key]}" \
            "${case_selected[$key]}" "$seconds" "$cpu" "$rate" "$rss" "$to_grep" "$to_rg" "$to_wc"
    done
    echo
    echo "ids.lst: 300 rows of one id each; ids10.lst: its first 10 rows; combos.lst: 300 rows of 2 or 3 conditions."
    echo "grep and rg read ids.lst's 300 ids as fixed strings; rg's output is UTF-8, so only its line count is comparable."
    if [[ $with_half -eq 1 ]]; then
        echo
        echo "growth from ${half_records} to ${records} records (time at full size over time at half size; 2.00 is linear):"
        for key in "${case_order[@]}"; do
            [[ $key == *-half ]] || continue
            local full=${key%-half}
            [[ -n ${case_median_ns[$full]:-} ]] || continue
            echo "  ${case_label[$full]}: $(decimal "${case_median_ns[$full]}" "${case_median_ns[$key]}" 2)"
        done
    fi
    if [[ ${#notes[@]} -gt 0 ]]; then
        echo
        echo "differences from the generator's counts:"
        printf '  %s\n' "${notes[@]}"
    fi
}

# Other work on the machine skews the figures; the table shows how busy it was.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
run_cases "$records" ""
half_records=$((records / 2))
if [[ $with_half -eq 1 ]]; then
    run_cases "$half_records" -half
fi
print_table
