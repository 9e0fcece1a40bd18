#!/usr/bin/env bash
# Measures tovrik-extract on generated CP932 CSV files (2,000,000 records by
# default, about 350 MB each, read from the page cache) next to
# LC_ALL=C grep -F -f, ripgrep (when installed) and wc -l, the floor of reading
# the lines at all. Prints the median wall time of several runs, MB/s, peak
# memory and the tool's time as a ratio of each of the others; then, unless
# told not to, how the tool's time grows on long lines (bench/run-linear.sh).
#
# On the orders it also times runs of several list files in one call: eight
# lists like ids.lst, eight like combos.lst, each against the first of them
# alone, and a curve of time against the number of conditions (10 to 3,000,
# always over ten list files). With --baseline, every case of the tool is timed
# for a second binary too, the two in turn, run against run, and the table
# gives the tool's time over the baseline's.
#
# Three shapes of data: "orders", records of names, places and products, with
# lists of ids and of 2-3 word conditions; "digits", records made mostly of
# numbers, with a list of ids of one letter and seven digits; "utf8", the
# orders records in UTF-8 with a byte-order mark, with the same CP932 lists.
#
# Timing is done here with date +%s%N; peak memory (max RSS) comes from
# /usr/bin/time (GNU time). Needs bash, coreutils, grep, cmake and g++ to build
# the generator and the tool; ripgrep and GNU time are optional.
set -euo pipefail

usage() {
    cat <<'EOF_USAGE'
usage: bench/run-benchmark.sh [options]
  --lines N     records in each CSV, header not counted (default 2000000)
  --seed S      seed of the generated data (default 1)
  --runs R      timed runs of each case; the median is shown (default 5)
  --shapes L    the data to measure on, comma-separated: orders, digits, utf8
                (default orders,digits,utf8)
  --data DIR    folder for the data and the outputs (default /tmp/tovrik-bench)
  --build DIR   build folder holding cli/tovrik-extract and bench/generate_bench_data
                (default build in the repository; built with cmake if missing)
  --tool PATH   the tovrik-extract binary to measure (default BUILD/cli/tovrik-extract)
  --baseline PATH  a second tovrik-extract binary, timed on the same cases in
                turn with the tool (tool, baseline, tool, baseline, ...)
  --half        also measure at half the line count, to show growth with size
  --no-linear   leave out the growth on long lines (bench/run-linear.sh)
  --no-tool     measure only grep, ripgrep and wc -l
  --no-sync-cost  leave out the runs without syncing the output (orders, combos.lst)
  --no-several-lists  leave out the runs of several list files (orders: 8 lists, the curve)
  --no-disk     leave out the runs from the disk (orders, ids.lst against cat, the
                file's pages dropped from the page cache before each run)
  -h, --help    this text
EOF_USAGE
}

script_name="run-benchmark"
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/bench-common.sh
source "$repo_root/bench/bench-common.sh"

records=2000000
seed=1
runs=5
shapes=orders,digits,utf8
data_root=/tmp/tovrik-bench
build_dir="$repo_root/build"
tool=""
baseline=""
with_half=0
with_linear=1
with_tool=1
with_sync_cost=1
with_several=1
with_disk=1

while [[ $# -gt 0 ]]; do
    case $1 in
        --lines) need_value "$@"; records=$2; shift 2 ;;
        --seed) need_value "$@"; seed=$2; shift 2 ;;
        --runs) need_value "$@"; runs=$2; shift 2 ;;
        --shapes) need_value "$@"; shapes=$2; shift 2 ;;
        --data) need_value "$@"; data_root=$(realpath -m "$2"); shift 2 ;;
        --build) need_value "$@"; build_dir=$(realpath -m "$2"); shift 2 ;;
        --tool) need_value "$@"; tool=$(realpath -m "$2"); shift 2 ;;
        --baseline) need_value "$@"; baseline=$(realpath -m "$2"); shift 2 ;;
        --half) with_half=1; shift ;;
        --no-linear) with_linear=0; shift ;;
        --no-tool) with_tool=0; shift ;;
        --no-sync-cost) with_sync_cost=0; shift ;;
        --no-several-lists) with_several=0; shift ;;
        --no-disk) with_disk=0; shift ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; die "unknown option: $1" ;;
    esac
done

[[ $records =~ ^[0-9]+$ && $records -ge 10 ]] || die "--lines must be a whole number of at least 10"
[[ $seed =~ ^[0-9]+$ ]] || die "--seed must be a whole number"
[[ $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || die "--runs must be a whole number of at least 1"
shape_list=()
IFS=, read -r -a shape_list <<<"$shapes"
[[ ${#shape_list[@]} -gt 0 ]] || die "--shapes needs at least one of orders, digits"
for shape in "${shape_list[@]}"; do
    [[ $shape == orders || $shape == digits || $shape == utf8 ]] ||
        die "unknown shape '$shape' in --shapes (orders, digits, utf8)"
done
[[ -n $tool ]] || tool="$build_dir/cli/tovrik-extract"
if [[ -n $baseline ]]; then
    [[ $with_tool -eq 1 ]] || die "--baseline is a second tool to time; it cannot go with --no-tool"
    [[ -x $baseline && -f $baseline ]] || die "the baseline $baseline is not an executable file"
fi
generator="$build_dir/bench/generate_bench_data"
tool_missing_hint=", or measure the others alone with --no-tool"

# ---------------------------------------------------------------- requirements

for command in grep wc date sort cmp cksum head tail tr realpath; do
    command -v "$command" >/dev/null || die "'$command' is missing (coreutils or grep); it is needed to run the benchmark"
done
check_clock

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

build_missing_programs

# The tool puts each output on disk (fdatasync, and fsync of its folder)
# before it takes its name. A library loaded with LD_PRELOAD that makes both
# return at once shows what that costs, on the list with the largest output.
no_sync_library=""
if [[ $with_tool -eq 1 && $with_sync_cost -eq 1 ]]; then
    if command -v cc >/dev/null &&
        cc -shared -fPIC -O2 -o "$data_root/no_sync.so" "$repo_root/bench/no_sync.c" 2>"$data_root/no_sync.log"; then
        no_sync_library="$data_root/no_sync.so"
    else
        echo "note: bench/no_sync.c could not be built (cc); the runs without syncing are left out"
    fi
fi

# ---------------------------------------------------------------- data

# The folder of a shape's data at a record count; orders keep their old name.
data_folder() {
    local shape=$1 count=$2
    if [[ $shape == orders ]]; then
        echo "$data_root/records-$count-seed$seed"
    else
        echo "$data_root/$shape-$count-seed$seed"
    fi
}

# Prints the folder holding the data of a shape at a record count, generating
# it unless a complete set for the same shape, seed and size is already there.
prepare_data() {
    local shape=$1 count=$2
    local folder
    folder=$(data_folder "$shape" "$count")
    if [[ $shape == utf8 ]]; then
        prepare_utf8_data "$folder" "$count"
        return
    fi
    local info="$folder/records.info"
    # Order data from before the lists of several list files is made again.
    if [[ -f $info ]] && grep -qx "shape=$shape" "$info" && grep -qx "seed=$seed" "$info" &&
        grep -qx "records=$count" "$info" && { [[ $shape != orders ]] || grep -q "^curve-3000_selected=" "$info"; } &&
        [[ -f $folder/records.csv && $(stat -c %s "$folder/records.csv") == "$(info_value "$info" bytes)" ]]; then
        echo "reusing the data in $folder" >&2
    else
        echo "generating $count $shape records (seed $seed) in $folder ..." >&2
        "$generator" --shape "$shape" --records "$count" --seed "$seed" --out "$folder" >&2 ||
            die "the data generator failed"
    fi
    # Turn the id list into grep's pattern file: no comment lines, no CR LF.
    grep -v "^'" "$folder/ids.lst" | tr -d '\r' >"$folder/ids.patterns"
    echo "$folder"
}

# The orders data in UTF-8 with a byte-order mark, as a spreadsheet program's
# "CSV UTF-8" export writes it; the list files stay CP932, so their conditions
# are converted, and select the same lines.
prepare_utf8_data() {
    local folder=$1 count=$2
    local orders
    orders=$(prepare_data orders "$count")
    if [[ -f $folder/records.info && $folder/records.info -nt $orders/records.csv ]]; then
        echo "reusing the data in $folder" >&2
    else
        echo "converting $orders/records.csv to UTF-8 in $folder ..." >&2
        mkdir -p "$folder"
        { printf '\xEF\xBB\xBF'; iconv -f CP932 -t UTF-8 "$orders/records.csv"; } >"$folder/records.csv" ||
            die "iconv failed"
        cp "$orders"/*.lst "$orders/ids.patterns" "$folder/"
        sed -e 's/^shape=.*/shape=utf8/' -e "s/^bytes=.*/bytes=$(stat -c %s "$folder/records.csv")/" \
            "$orders/records.info" >"$folder/records.info"
    fi
    echo "$folder"
}

info_value() {
    grep "^$2=" "$1" | cut -d= -f2
}

# ---------------------------------------------------------------- measuring

# Results of the measured cases, by case key GROUP:CASE, where GROUP is the
# shape, with -half at half the line count. A case of the tool is tool-NAME;
# the same case run by the baseline is base-NAME.
declare -A case_label case_size case_bytes case_selected case_median_ns case_cpu_cs case_rss_kb
# How each case runs, and what its runs gave so far.
declare -A case_command case_mode case_outputs case_times case_cpu_times case_digest
# The cases run from the disk: their CSV's pages are dropped before each run.
declare -A case_cold
case_order=()
turn_keys=()  # the cases tool_case sets up for the next run_in_turn
groups=()
declare -A group_title

time_prefix=()
[[ $have_time -eq 0 ]] || time_prefix=(/usr/bin/time -f '%U %S %M' -o "$data_root/.max-rss")

# define_case KEY LABEL LINES CSV MODE OUTPUTS -- COMMAND...
# Sets up a case to be run by run_in_turn. MODE says where the selected lines go:
#   stdout  COMMAND prints them and they are sent to OUTPUTS, one file (grep, rg);
#   writes  COMMAND writes OUTPUTS itself, one file or several, one a line
#           (tovrik-extract, LIST.csv beside each LIST.lst);
#   count   COMMAND prints a line count (wc -l); OUTPUTS is "-".
#   discard COMMAND prints what it reads, which goes to /dev/null (cat); OUTPUTS is "-".
# OUTPUTS are removed before each run: writing fresh files is part of the work.
define_case() {
    local key=$1 label=$2 lines=$3 csv=$4 mode=$5 outputs=$6
    shift 7
    case_order+=("$key")
    case_label[$key]=$label
    case_size[$key]=$lines
    case_bytes[$key]=$(stat -c %s "$csv")
    case_mode[$key]=$mode
    case_outputs[$key]=$outputs
    case_command[$key]=$(printf '%q ' "$@")
    case_times[$key]=""
    case_cpu_times[$key]=""
    case_rss_kb[$key]=0
}

median_of() {  # median_of "N N N ...": the middle value (the upper one of an even count)
    local values sorted
    read -r -a values <<<"$1"
    mapfile -t sorted < <(printf '%s\n' "${values[@]}" | sort -n)
    echo "${sorted[$((${#sorted[@]} / 2))]}"
}

# run_once KEY LAST: one timed run of the case; LAST is 1 on its last run,
# when what it selected is counted (cases in turn may share their outputs).
run_once() {
    local key=$1 last=$2
    local rss_file="$data_root/.max-rss" log_file="$data_root/.run.log" err_file="$data_root/.run.err"
    local mode=${case_mode[$key]} output_files stdout_file start end status usage user_time system_time rss
    mapfile -t output_files <<<"${case_outputs[$key]}"
    case $mode in
        stdout) stdout_file=${output_files[0]} ;;
        discard) stdout_file=/dev/null ;;
        *) stdout_file=$log_file ;;
    esac
    local -a command
    eval "command=(${case_command[$key]})"
    [[ $mode == count || $mode == discard ]] || rm -f "${output_files[@]}"
    # Write back what earlier runs (and the generator) left dirty, so that the
    # kernel's flushing does not land in the middle of a timed run.
    sync
    [[ -z ${case_cold[$key]:-} ]] || drop_pages "${case_cold[$key]}"
    status=0
    start=$(date +%s%N)
    "${time_prefix[@]}" "${command[@]}" >"$stdout_file" 2>"$err_file" || status=$?
    end=$(date +%s%N)
    # grep and rg say 1 when nothing matched; any other failure stops the benchmark.
    if [[ $status -ne 0 && ! ($status -eq 1 && $mode == stdout) ]]; then
        cat "$err_file" >&2
        [[ $mode == stdout ]] || cat "$log_file" >&2
        die "'${command[*]}' failed with status $status"
    fi
    case_times[$key]+=" $((end - start))"
    if [[ $have_time -eq 1 ]]; then
        usage=$(tail -n 1 "$rss_file")  # GNU time puts a note on a non-zero status before it
        read -r user_time system_time rss <<<"$usage"
        # User and system seconds come with two decimals: add them up in hundredths.
        case_cpu_times[$key]+=" $((10#${user_time/./} + 10#${system_time/./}))"
        [[ $rss -le ${case_rss_kb[$key]} ]] || case_rss_kb[$key]=$rss
    fi
    if [[ $last -eq 1 ]]; then
        if [[ $mode == count ]]; then
            case_selected[$key]=$(tr -s ' ' <"$log_file" | cut -d' ' -f1)
        elif [[ $mode == discard ]]; then
            case_selected[$key]=""
        else
            case_selected[$key]=$(cat "${output_files[@]}" | wc -l)
        fi
        # With a baseline, the two must write the same bytes; compared in compare_with_baseline.
        [[ -z $baseline || $mode != writes ]] || case_digest[$key]=$(cksum "${output_files[@]}")
    fi
    rm -f "$log_file" "$err_file"
}

# run_in_turn KEY...: runs the cases $runs times each, one after the other in
# every round (A B A B ...), so that a change in the machine's load falls on
# all of them alike; keeps each one's median wall time, median CPU time (user +
# system, which shows how many cores were kept busy), largest max RSS and the
# number of lines selected.
run_in_turn() {
    local run key
    for ((run = 1; run <= runs; run++)); do
        for key in "$@"; do
            run_once "$key" $((run == runs ? 1 : 0))
        done
    done
    for key in "$@"; do
        case_median_ns[$key]=$(median_of "${case_times[$key]}")
        [[ $have_time -eq 0 ]] || case_cpu_cs[$key]=$(median_of "${case_cpu_times[$key]}")
    done
    compare_with_baseline "$@"
}

# measure KEY LABEL LINES CSV MODE OUTPUT -- COMMAND...: one case on its own.
measure() {
    define_case "$@"
    run_in_turn "$1"
}

base_key_of() {  # GROUP:tool-NAME -> GROUP:base-NAME
    echo "${1%%:*}:base-${1#*:tool-}"
}

# tool_case KEY LABEL LINES CSV OUTPUTS -- COMMAND...: a case of the tool, KEY
# GROUP:tool-NAME, whose COMMAND names the binary as @tool@; with --baseline
# the same case for the baseline too. Both keys are added to turn_keys.
tool_case() {
    local key=$1 label=$2 lines=$3 csv=$4 outputs=$5
    shift 6
    local -a command=("$@")
    define_case "$key" "$label" "$lines" "$csv" writes "$outputs" -- "${command[@]/#@tool@/$tool}"
    turn_keys+=("$key")
    if [[ -n $baseline ]]; then
        local base_key
        base_key=$(base_key_of "$key")
        define_case "$base_key" "baseline${label#tovrik-extract}" "$lines" "$csv" writes "$outputs" -- \
            "${command[@]/#@tool@/$baseline}"
        turn_keys+=("$base_key")
    fi
}

# Notes the outputs of a case that the tool and the baseline wrote differently.
compare_with_baseline() {
    local key base_key ours theirs i differing
    for key in "$@"; do
        [[ $key == *:tool-* ]] || continue
        base_key=$(base_key_of "$key")
        [[ -n ${case_digest[$base_key]:-} ]] || continue
        [[ ${case_digest[$key]} != "${case_digest[$base_key]}" ]] || continue
        # One line "CRC SIZE PATH" a file, the files in the same order.
        mapfile -t ours <<<"${case_digest[$key]}"
        mapfile -t theirs <<<"${case_digest[$base_key]}"
        differing=()
        for i in "${!ours[@]}"; do
            [[ ${ours[$i]} == "${theirs[$i]}" ]] || differing+=("$(basename "${ours[$i]##* }")")
        done
        notes+=("${case_label[$key]}: the tool and the baseline wrote different bytes to ${differing[*]}")
    done
}

# The tool writes LIST.csv beside LIST.lst; its status texts go to the log.
tool_output_of() {
    echo "${1%.lst}.csv"
}

# check_against_grep FOLDER SHAPE BINARY NAME
check_against_grep() {
    local folder=$1 shape=$2 binary=$3 name=$4
    local expected tool_output
    expected=$(info_value "$folder/records.info" ids_selected)
    tool_output=$(tool_output_of "$folder/ids.lst")
    "$binary" --columns all --no-header "$folder/records.csv" "$folder/ids.lst" >"$data_root/.check.log" 2>&1 ||
        { cat "$data_root/.check.log" >&2; die "$name failed on $shape ids.lst"; }
    LC_ALL=C grep -F -f "$folder/ids.patterns" "$folder/records.csv" >"$folder/grep-ids.out" || true
    if [[ $shape == utf8 ]]; then
        # The tool's output of a CSV with a byte-order mark starts with one; grep's has none.
        [[ $(head -c 3 "$tool_output" | od -An -tx1 | tr -d ' ') == efbbbf ]] ||
            die "the output of the UTF-8 CSV does not start with a byte-order mark"
        tail -c +4 "$tool_output" >"$tool_output.nomark" && mv "$tool_output.nomark" "$tool_output"
    fi
    if ! cmp -s "$tool_output" "$folder/grep-ids.out"; then
        echo "$name and grep -F -f select different lines on $folder/ids.lst:" >&2
        printf '  %-15s %s lines in %s\n' "$name:" "$(wc -l <"$tool_output")" "$tool_output" >&2
        printf '  %-15s %s lines in %s\n' "grep -F -f:" "$(wc -l <"$folder/grep-ids.out")" "$folder/grep-ids.out" >&2
        cmp "$tool_output" "$folder/grep-ids.out" >&2 || true
        die "the outputs must be identical byte for byte; stopping before any timing"
    fi
    echo "check: $name and grep -F -f select the same $(wc -l <"$folder/grep-ids.out") lines (byte for byte) on $shape ids.lst; the generator expects $expected"
}

# Warns when a case selects a different number of lines than the generator
# counted; FIELD defaults to the case's name: GROUP:tool-ids8 -> ids8_selected.
note_expected() {
    local key=$1 folder=$2 field=${3:-}
    local expected
    if [[ -z $field ]]; then
        field=${key#*:}
        field="${field#*-}_selected"
    fi
    expected=$(info_value "$folder/records.info" "$field")
    if [[ ${case_selected[$key]} != "$expected" ]]; then
        notes+=("${case_label[$key]} on ${case_size[$key]} lines of ${key%%:*} selected ${case_selected[$key]} lines; the generator expects $expected")
    fi
}

notes=()

# The outputs of list files, one a line.
outputs_of() {
    local list
    for list; do tool_output_of "$list"; done
}

# several_lists_case GROUP FOLDER LIST LINES: the eight lists of LIST's shape,
# LIST.lst and LIST-b.lst to LIST-h.lst, in one call of the tool.
several_lists_case() {
    local group=$1 folder=$2 list=$3 lines=$4
    local csv="$folder/records.csv"
    local lists=("$folder/$list.lst" "$folder/$list"-[b-h].lst)
    [[ ${#lists[@]} -eq 8 ]] || die "$folder holds ${#lists[@]} lists of $list's shape, not 8; remove it to have it made again"
    tool_case "$group:tool-${list}8" "tovrik-extract 8 lists like $list.lst" "$lines" "$csv" \
        "$(outputs_of "${lists[@]}")" -- @tool@ --columns all --no-header "$csv" "${lists[@]}"
}

# The curve of time against the number of conditions: 10, 100, 300 and 3,000
# ids, always in ten list files (curve-N/ids-a.lst to ids-j.lst), all points
# timed in turn.
curve_points=(10 100 300 3000)
time_curve() {
    local group=$1 folder=$2 lines=$3
    local csv="$folder/records.csv" point lists
    turn_keys=()
    for point in "${curve_points[@]}"; do
        lists=("$folder/curve-$point"/ids-[a-j].lst)
        [[ ${#lists[@]} -eq 10 ]] || die "$folder/curve-$point holds ${#lists[@]} lists, not 10; remove $folder to have it made again"
        tool_case "$group:tool-curve-$point" "tovrik-extract $point conditions, 10 lists" "$lines" "$csv" \
            "$(outputs_of "${lists[@]}")" -- @tool@ --columns all --no-header "$csv" "${lists[@]}"
    done
    echo "timing the curve of time against the number of conditions ..."
    run_in_turn "${turn_keys[@]}"
    local key
    for key in "${turn_keys[@]}"; do note_expected "$key" "$folder"; done
}

# run_cases SHAPE COUNT GROUP
run_cases() {
    local shape=$1 count=$2 group=$3
    local folder
    folder=$(prepare_data "$shape" "$count")
    echo "warming the page cache with $folder ..."
    cat "$folder"/records.csv "$folder"/*.lst >/dev/null
    local csv="$folder/records.csv"
    local lines=$((count + 1))
    if [[ $with_tool -eq 1 ]]; then
        check_against_grep "$folder" "$shape" "$tool" tovrik-extract
        [[ -z $baseline ]] || check_against_grep "$folder" "$shape" "$baseline" "the baseline"
    fi
    groups+=("$group")
    group_title[$group]="$shape: $(basename "$folder")/records.csv, $lines lines, $(decimal "$(stat -c %s "$csv")" 1000000 1) MB"
    # Several list files are timed on the orders at full size only.
    local several=0
    [[ $with_several -eq 0 || $shape != orders || $group != "$shape" ]] || several=1

    echo "timing ($runs runs each) on $lines lines of $shape ..."
    if [[ $with_tool -eq 1 ]]; then
        local list key lists=(ids)
        [[ $shape != orders && $shape != utf8 ]] || lists=(ids ids10 combos)
        for list in "${lists[@]}"; do
            # A list alone, and in turn with it the eight lists of its shape, itself the first.
            turn_keys=()
            tool_case "$group:tool-$list" "tovrik-extract $list.lst" "$lines" "$csv" \
                "$(tool_output_of "$folder/$list.lst")" -- \
                @tool@ --columns all --no-header "$csv" "$folder/$list.lst"
            [[ $several -eq 0 || $list == ids10 ]] || several_lists_case "$group" "$folder" "$list" "$lines"
            run_in_turn "${turn_keys[@]}"
            for key in "${turn_keys[@]}"; do note_expected "$key" "$folder"; done
        done
        if [[ -n $no_sync_library && $shape == orders ]]; then
            turn_keys=()
            tool_case "$group:tool-combos-nosync" "tovrik-extract combos.lst, no sync" "$lines" "$csv" \
                "$(tool_output_of "$folder/combos.lst")" -- \
                env LD_PRELOAD="$no_sync_library" @tool@ --columns all --no-header "$csv" "$folder/combos.lst"
            run_in_turn "${turn_keys[@]}"
        fi
        [[ $several -eq 0 ]] || time_curve "$group" "$folder" "$lines"
        [[ $with_disk -eq 0 || $shape != orders || $group != "$shape" ]] || time_from_disk "$folder" "$lines"
    fi
    measure "$group:grep" "grep -F -f ids.patterns" "$lines" "$csv" stdout "$folder/grep-ids.out" -- \
        env LC_ALL=C grep -F -f "$folder/ids.patterns" "$csv"
    note_expected "$group:grep" "$folder" ids_selected
    if [[ $have_rg -eq 1 ]]; then
        measure "$group:rg" "rg -E shift_jis -F -f ids.patterns" "$lines" "$csv" stdout "$folder/rg-ids.out" -- \
            rg --no-config -E shift_jis -F -f "$folder/ids.patterns" "$csv"
        note_expected "$group:rg" "$folder" ids_selected
    fi
    measure "$group:wc" "wc -l" "$lines" "$csv" count - -- wc -l "$csv"
}

# Drops a file's pages from the page cache, as if it had not been read since
# the machine started: posix_fadvise(POSIX_FADV_DONTNEED) over the whole file
# (GNU dd's iflag=nocache with count=0), which needs no root, once its pages
# are clean (sync). fincore, where installed, tells whether any were kept.
drop_pages() {
    local file=$1 kept
    sync "$file"
    dd if="$file" iflag=nocache count=0 status=none
    if command -v fincore >/dev/null; then
        kept=$(fincore --bytes --noheadings --output RES "$file" 2>/dev/null | tr -d ' ')
        [[ -z $kept || $kept -le $((1 << 20)) ]] ||
            notes+=("$(basename "$file"): $kept bytes stayed in the page cache after its pages were dropped")
    fi
}

# The orders' ids.lst from the disk: the CSV's pages dropped before each run
# of the tool and of cat (reading the file alone), timed in turn. Only on a
# file system backed by a disk: tmpfs holds its files in memory.
time_from_disk() {
    local folder=$1 lines=$2
    local csv="$folder/records.csv" group="orders-disk" fs
    fs=$(stat -f -c %T "$folder")
    if [[ $fs == tmpfs || $fs == ramfs ]]; then
        notes+=("the runs from the disk are left out: $folder is on $fs, held in memory; give --data a folder on a disk")
        return
    fi
    groups+=("$group")
    group_title[$group]="orders from the disk ($fs): records.csv's pages dropped from the page cache before each run"
    turn_keys=()
    tool_case "$group:tool-ids" "tovrik-extract ids.lst" "$lines" "$csv" "$(tool_output_of "$folder/ids.lst")" -- \
        @tool@ --columns all --no-header "$csv" "$folder/ids.lst"
    define_case "$group:cat" "cat records.csv >/dev/null" "$lines" "$csv" discard - -- cat "$csv"
    turn_keys+=("$group:cat")
    local key
    for key in "${turn_keys[@]}"; do case_cold[$key]=$csv; done
    echo "timing ids.lst and cat from the disk ..."
    run_in_turn "${turn_keys[@]}"
    note_expected "$group:tool-ids" "$folder" ids_selected
    # The page cache holds the file again for what follows.
    cat "$csv" >/dev/null
}

# ---------------------------------------------------------------- reporting

ratio() {  # ratio KEY OTHER_KEY: the tool's time over the other's, or "-"
    local other=$2
    if [[ -n ${case_median_ns[$other]:-} ]]; then
        echo "$(decimal "${case_median_ns[$1]}" "${case_median_ns[$other]}" 2)x"
    else
        echo "-"
    fi
}

describe_binary() {  # the binary, and the commit of the working tree it was built in, if it is this one's
    local binary=$1
    if [[ $binary == "$repo_root"/* ]]; then
        echo "$binary (working tree at $(git -C "$repo_root" describe --always --dirty 2>/dev/null || echo "unknown commit"))"
    else
        echo "$binary"
    fi
}

seconds_of() { decimal "${case_median_ns[$1]}" 1000000000 3; }
mib_of() { if [[ $have_time -eq 1 ]]; then decimal "${case_rss_kb[$1]}" 1024 1; else echo n/a; fi; }
rate_of() { decimal $((case_bytes[$1] * 1000)) "${case_median_ns[$1]}" 0; }

print_table() {
    local cpu
    cpu=$(lscpu 2>/dev/null | grep -m1 'Model name' | cut -d: -f2 | sed 's/^ *//' || true)
    [[ -n $cpu ]] || cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
    echo
    echo "Tovrik benchmark, $(date '+%Y-%m-%d %H:%M %Z'), $(nproc) CPUs, $cpu"
    echo "data: seed $seed in $data_root; CSV read from the page cache but where said; median of $runs runs; MB = 10^6 bytes"
    echo "load average (1, 5, 15 min) before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg)"
    local load_whole=${load_before%%.*}
    local load_tenths=${load_before#*.}
    if [[ $load_whole -gt 0 || ${load_tenths:0:1} -ge 5 ]]; then
        echo "warning: the machine was busy when the benchmark began; the times may be skewed by other work"
    fi
    if [[ $with_tool -eq 1 ]]; then
        echo "tool: $(describe_binary "$tool")"
        [[ -z $baseline ]] || echo "baseline: $(describe_binary "$baseline")"
        echo "tovrik-extract runs with --columns all --no-header; the ratios are its time over the other's, on the same file"
        [[ -z $baseline ]] ||
            echo "vs base: the tool's time over the baseline's on the same case, the two timed in turn, run against run"
    fi
    echo
    local base_head="" base_rule=""
    [[ -z $baseline ]] || { base_head=$(printf ' %7s' "vs base"); base_rule=--------; }
    printf '%-42s %9s %8s %9s %6s %6s %8s %8s %7s %7s%s\n' case "lines in" selected "median s" "CPU s" "MB/s" "RSS MiB" \
        "vs grep" "vs rg" "vs wc" "$base_head"
    printf '%s%s\n' "$(printf '%.0s-' {1..119})" "$base_rule"
    local group key
    for group in "${groups[@]}"; do
        echo "${group_title[$group]}"
        for key in "${case_order[@]}"; do
            [[ ${key%%:*} == "$group" ]] || continue
            local cpu to_grep="" to_rg="" to_wc="" to_base=""
            if [[ $have_time -eq 1 ]]; then cpu=$(decimal "${case_cpu_cs[$key]}" 100 2); else cpu=n/a; fi
            if [[ $key == *:tool-* || $key == *:base-* ]]; then
                to_grep=$(ratio "$key" "$group:grep")
                to_rg=$(ratio "$key" "$group:rg")
                to_wc=$(ratio "$key" "$group:wc")
            fi
            [[ -z $baseline || $key != *:tool-* ]] || to_base=$(ratio "$key" "$(base_key_of "$key")")
            [[ -z $baseline ]] || to_base=$(printf ' %7s' "$to_base")
            printf '  %-40s %9s %8s %9s %6s %6s %8s %8s %7s %7s%s\n' "${case_label[$key]}" "${case_size[$key]}" \
                "${case_selected[$key]}" "$(seconds_of "$key")" "$cpu" "$(rate_of "$key")" "$(mib_of "$key")" \
                "$to_grep" "$to_rg" "$to_wc" "$to_base"
        done
    done
    echo
    if [[ " ${shape_list[*]} " == *" orders "* ]]; then
        echo "orders: ids.lst is 300 rows of one id each (CUS-0000000, ITM-000000); ids10.lst its first 10 rows;"
        echo "        combos.lst 300 rows of 2 or 3 conditions (prefecture, product, state)."
    fi
    if [[ " ${shape_list[*]} " == *" utf8 "* ]]; then
        echo "utf8: the orders records in UTF-8 with a byte-order mark; the list files stay CP932, so their conditions are converted."
    fi
    if [[ " ${shape_list[*]} " == *" digits "* ]]; then
        echo "digits: records made mostly of numbers; ids.lst is 300 rows of one id of a letter and seven digits (C0521700)."
    fi
    echo "grep and rg read a shape's ids.lst as fixed strings; rg's output is UTF-8, so only its line count is comparable."
    for key in "${case_order[@]}"; do
        [[ $key == *:tool-combos-nosync || $key == *:base-combos-nosync ]] || continue
        local synced="${key%-nosync}" who=""
        [[ $key != *:base-* ]] || who=" (baseline)"
        echo "${key%%:*}: syncing the output of combos.lst before it takes its name costs" \
            "$(decimal $((case_median_ns[$synced] - case_median_ns[$key])) 1000000 0) ms$who" \
            "(median $(seconds_of "$synced") s against $(seconds_of "$key") s without;" \
            "\"no sync\": fdatasync and fsync made to return at once with LD_PRELOAD, bench/no_sync.c)"
    done
    print_several_lists
    if [[ -n ${case_median_ns[orders-disk:cat]:-} ]]; then
        echo
        echo "from the disk (orders, the CSV's pages dropped before each run, timed in turn with cat):"
        for key in orders-disk:tool-ids orders-disk:base-ids; do
            [[ -n ${case_median_ns[$key]:-} ]] || continue
            echo "  ${case_label[$key]}: median $(seconds_of "$key") s, $(ratio "$key" orders-disk:cat) the time of" \
                "cat ($(seconds_of orders-disk:cat) s); from the page cache $(ratio "orders:${key#*:}" orders:wc) the time of wc -l"
        done
    fi
    if [[ $with_half -eq 1 ]]; then
        echo
        echo "growth from ${half_records} to ${records} records (time at full size over time at half size; 2.00 is linear):"
        for key in "${case_order[@]}"; do
            local group_of=${key%%:*}
            [[ $group_of == *-half ]] || continue
            local full="${group_of%-half}:${key#*:}"
            [[ -n ${case_median_ns[$full]:-} ]] || continue
            echo "  ${group_of%-half}, ${case_label[$full]}: $(decimal "${case_median_ns[$full]}" "${case_median_ns[$key]}" 2)"
        done
    fi
    if [[ ${#notes[@]} -gt 0 ]]; then
        echo
        echo "differences from the generator's counts and between the tool's and the baseline's outputs:"
        printf '  %s\n' "${notes[@]}"
    fi
}

# The runs of several list files: the eight lists against the first alone, and
# the curve, for the tool and the baseline.
print_several_lists() {
    local group=orders who prefix list key alone point first
    [[ -n ${case_median_ns[$group:tool-ids8]:-} || -n ${case_median_ns[$group:tool-curve-10]:-} ]] || return 0
    for who in tool base; do
        [[ $who == tool || -n $baseline ]] || continue
        prefix=$group:$who
        echo
        if [[ $who == tool ]]; then echo "several list files, the tool:"; else echo "several list files, the baseline:"; fi
        for list in ids combos; do
            key=$prefix-${list}8 alone=$prefix-$list
            [[ -n ${case_median_ns[$key]:-} ]] || continue
            echo "  8 lists like $list.lst in one call: median $(seconds_of "$key") s," \
                "$(ratio "$key" "$alone") the time of $list.lst alone ($(seconds_of "$alone") s, timed in turn)," \
                "peak memory $(mib_of "$key") MiB (alone $(mib_of "$alone") MiB)"
        done
        [[ -n ${case_median_ns[$prefix-curve-10]:-} ]] || continue
        echo "  time against the number of conditions, ten list files at each point (MB/s: the CSV's bytes over the time):"
        local to_base=""
        [[ $who != tool || -z $baseline ]] || to_base=$(printf ' %8s' "vs base")
        printf '    %10s %12s %9s %6s %8s %8s%s\n' conditions "rows a list" "median s" "MB/s" "RSS MiB" "vs 10" "$to_base"
        first=$prefix-curve-${curve_points[0]}
        for point in "${curve_points[@]}"; do
            key=$prefix-curve-$point
            [[ $who != tool || -z $baseline ]] || to_base=$(printf ' %8s' "$(ratio "$key" "$(base_key_of "$key")")")
            printf '    %10s %12s %9s %6s %8s %8s%s\n' "$point" $((point / 10)) "$(seconds_of "$key")" \
                "$(rate_of "$key")" "$(mib_of "$key")" "$(ratio "$key" "$first")" "$to_base"
        done
    done
}

# Other work on the machine skews the figures; the table shows how busy it was.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for shape in "${shape_list[@]}"; do
    run_cases "$shape" "$records" "$shape"
done
half_records=$((records / 2))
if [[ $with_half -eq 1 ]]; then
    for shape in "${shape_list[@]}"; do
        run_cases "$shape" "$half_records" "$shape-half"
    done
fi
print_table

if [[ $with_tool -eq 1 && $with_linear -eq 1 ]]; then
    echo
    "$repo_root/bench/run-linear.sh" --tool "$tool" --build "$build_dir" --data "$data_root/linear" --runs "$runs"
fi
