#!/usr/bin/env bash
# Shows how tovrik-extract's time grows with the length of the input on inputs
# that once made it slow beyond proportion:
#   (a) one CSV line of lead bytes 0x81 with 0x82 every 100 bytes, against the
#       single-byte condition 0x82: the matcher finds a 0x82 every 100 bytes and
#       each must be checked to start a character; in this line none does;
#   (b) a list file whose condition is one NUL byte (what a UTF-16 list read
#       as bytes once gave; such lists are refused now), on ordinary order
#       records and on one line made of the same records.
# Every size is twice the one before, so a time that keeps to about 2x per
# doubling is linear. Times are whole-process wall times, medians of several runs.
set -euo pipefail

usage() {
    cat <<'EOF_USAGE'
usage: bench/run-linear.sh [options]
  --runs R          timed runs of each size; the median is shown (default 5)
  --data DIR        folder for the inputs and the outputs (default /tmp/tovrik-bench/linear)
  --build DIR       build folder holding cli/tovrik-extract and bench/generate_bench_data
                    (default build in the repository; built with cmake if missing)
  --tool PATH       the tovrik-extract binary to measure (default BUILD/cli/tovrik-extract)
  --lead-sizes "N ..."  sizes in MiB of the line of lead bytes (default "1 2 4 8 16 32 64")
  --nul-sizes "N ..."   sizes in kB (1000 bytes) for the NUL-only condition
                    (default "50 100 200 400 800 1600 3200 6400 12800")
  --max-seconds S   leave out the larger sizes of a series once one run of it
                    takes longer than S seconds (default 10)
  -h, --help        this text
EOF_USAGE
}

script_name="run-linear"
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/bench-common.sh
source "$repo_root/bench/bench-common.sh"

runs=5
data_root=/tmp/tovrik-bench/linear
build_dir="$repo_root/build"
tool=""
with_tool=1
lead_sizes="1 2 4 8 16 32 64"
nul_sizes="50 100 200 400 800 1600 3200 6400 12800"
max_seconds=10

while [[ $# -gt 0 ]]; do
    case $1 in
        --runs) need_value "$@"; runs=$2; shift 2 ;;
        --data) need_value "$@"; data_root=$(realpath -m "$2"); shift 2 ;;
        --build) need_value "$@"; build_dir=$(realpath -m "$2"); shift 2 ;;
        --tool) need_value "$@"; tool=$(realpath -m "$2"); shift 2 ;;
        --lead-sizes) need_value "$@"; lead_sizes=$2; shift 2 ;;
        --nul-sizes) need_value "$@"; nul_sizes=$2; shift 2 ;;
        --max-seconds) need_value "$@"; max_seconds=$2; shift 2 ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; die "unknown option: $1" ;;
    esac
done

[[ $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || die "--runs must be a whole number of at least 1"
[[ $max_seconds =~ ^[0-9]+$ && $max_seconds -ge 1 ]] || die "--max-seconds must be a whole number of at least 1"
for size in $lead_sizes $nul_sizes; do
    [[ $size =~ ^[0-9]+$ && $size -ge 1 ]] || die "sizes must be whole numbers of at least 1: $size"
done
[[ -n $tool ]] || tool="$build_dir/cli/tovrik-extract"
generator="$build_dir/bench/generate_bench_data"

for command in date sort head tr sed wc stat; do
    command -v "$command" >/dev/null || die "'$command' is missing (coreutils or sed); it is needed to run the benchmark"
done
check_clock
build_missing_programs

export LC_ALL=C  # the inputs are bytes, not text of the current locale

# ---------------------------------------------------------------- inputs

lead_list="$data_root/lead.lst"
nul_list="$data_root/nul.lst"

write_lists() {
    printf '\x82\r\n' >"$lead_list"
    # A row that no record holds, then a last row of one NUL byte, LF line ends.
    printf '\001\002\n\000' >"$nul_list"
}

# lead_line MIB: one line of MIB MiB (CR LF not counted) of 0x81 with 0x82 as
# every hundredth byte. 99 lead bytes and a 0x82 make 50 double-byte
# characters, so every 0x82 is the second byte of one.
lead_line() {
    local mib=$1 file="$data_root/lead-$1MiB.csv"
    if [[ ! -f $file || $(stat -c %s "$file") -ne $((mib * 1048576 + 2)) ]]; then
        local unit
        unit=$(printf '\x81%.0s' {1..99})$'\x82'
        { (yes "$unit" | tr -d '\n' || true) | head -c $((mib * 1048576)); printf '\r\n'; } >"$file"
    fi
    echo "$file"
}

# Order records for inputs of up to KB kB: 100,000 (about 18 MB) unless more are
# needed, so that the inputs of a size are the same bytes from run to run.
records_source() {
    local needed_kb=$1 folder="$data_root/records"
    local count=100000
    [[ $((needed_kb * 1000 / 150)) -lt $count ]] || count=$((needed_kb * 1000 / 150 + 100))
    if [[ ! -f $folder/records.info ]] || ! grep -qx "records=$count" "$folder/records.info"; then
        "$generator" --records "$count" --seed 1 --out "$folder" >/dev/null || die "the data generator failed"
    fi
    echo "$folder/records.csv"
}

# records_input KB SOURCE: records-KBkB.csv, the whole lines of the source's
# first KB kB (its header too).
records_input() {
    local kb=$1 source=$2
    head -c $((kb * 1000)) "$source" | sed '$d' >"$data_root/records-${kb}kB.csv"
}

# line_input KB SOURCE: line-KBkB.csv, the same records as one line, joined by
# commas and ended by CR LF.
line_input() {
    local kb=$1 source=$2
    { head -c $((kb * 1000)) "$source" | sed '$d' | tr -d '\r' | tr '\n' ',' | head -c -1; printf '\r\n'; } \
        >"$data_root/line-${kb}kB.csv"
}

# ---------------------------------------------------------------- measuring

last_median_ns=0
last_selected=0
stopped=0  # 1 once a run of the current series took too long

# time_tool CSV LIST: runs the tool $runs times, sets last_median_ns and
# last_selected; sets stopped after a run longer than --max-seconds.
time_tool() {
    local csv=$1 list=$2 output="${2%.lst}.csv" times=() run start end
    for ((run = 1; run <= runs; run++)); do
        rm -f "$output"
        sync
        start=$(date +%s%N)
        "$tool" --columns all --no-header "$csv" "$list" >"$data_root/.run.log" 2>&1 ||
            { cat "$data_root/.run.log" >&2; die "tovrik-extract failed on $csv"; }
        end=$(date +%s%N)
        times+=($((end - start)))
        if [[ $((end - start)) -gt $((max_seconds * 1000000000)) ]]; then
            stopped=1
            break
        fi
    done
    local sorted
    mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
    last_median_ns=${sorted[$((${#sorted[@]} / 2))]}
    last_selected=$(wc -l <"$output")
}

print_head() {
    echo
    echo "$1"
    printf '  %-10s %10s %8s %9s %8s\n' size bytes selected "median s" "x prev"
}

# print_row SIZE_TEXT CSV MEDIAN PREVIOUS_MEDIAN
print_row() {
    local growth=-
    [[ $4 -eq 0 ]] || growth=$(decimal "$3" "$4" 2)
    local note=""
    [[ $stopped -eq 0 ]] || note="  (a run took over $max_seconds s: larger sizes left out)"
    printf '  %-10s %10s %8s %9s %8s%s\n' "$1" "$(stat -c %s "$2")" "$last_selected" \
        "$(decimal "$3" 1000000000 3)" "$growth" "$note"
}

# series TITLE KIND LIST SIZES: times the tool at each size, doubling or not.
series() {
    local title=$1 kind=$2 list=$3 sizes=$4 size csv previous=0 source=""
    print_head "$title"
    stopped=0
    if [[ $kind != lead ]]; then
        local largest=0
        for size in $sizes; do [[ $size -le $largest ]] || largest=$size; done
        source=$(records_source "$largest")
    fi
    for size in $sizes; do
        case $kind in
            lead) csv=$(lead_line "$size") ;;
            lines) records_input "$size" "$source"; csv="$data_root/records-${size}kB.csv" ;;
            line) line_input "$size" "$source"; csv="$data_root/line-${size}kB.csv" ;;
        esac
        cat "$csv" >/dev/null
        time_tool "$csv" "$list"
        local unit=MiB
        [[ $kind == lead ]] || unit=kB
        print_row "$size $unit" "$csv" "$last_median_ns" "$previous"
        previous=$last_median_ns
        [[ $stopped -eq 0 ]] || break
    done
}

mkdir -p "$data_root"
write_lists

# A run on a one-line CSV: what the tool costs before it reads anything much.
printf 'a\r\n' >"$data_root/tiny.csv"
time_tool "$data_root/tiny.csv" "$lead_list"
startup_ns=$last_median_ns

echo "Tovrik linear-time check, $(date '+%Y-%m-%d %H:%M %Z'), $(nproc) CPUs; load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tool: $tool, run with --columns all --no-header; median of $runs runs; data in $data_root"
echo "x prev: the time over the previous size's; about 2.00 per doubling is linear. A run on a one-line CSV"
echo "takes $(decimal "$startup_ns" 1000000000 3) s, so sizes that take little more than that show less than 2.00."

series "(a) one line of 0x81 lead bytes with 0x82 every 100 bytes; condition: the single byte 0x82 (never a character)" \
    lead "$lead_list" "$lead_sizes"
series "(b) condition of one NUL byte; CSV of order records, one a line" \
    lines "$nul_list" "$nul_sizes"
series "(b) condition of one NUL byte; the same records as a single line" \
    line "$nul_list" "$nul_sizes"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
