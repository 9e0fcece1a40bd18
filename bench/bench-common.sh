# shellcheck shell=bash disable=SC2154  # the variables are set by the script that sources this file
# Shared by run-benchmark.sh and run-linear.sh: messages, whole-number
# arithmetic and building the tool and the data generator. Sourced, not run.
#
# The sourcing script sets script_name, repo_root, build_dir, data_root, tool
# (empty for the default), with_tool (1 when the tool is measured) and
# generator (empty when the script needs no data generator).

die() {
    echo "$script_name: $*" >&2
    exit 1
}

need_value() {
    [[ $# -ge 2 && -n $2 ]] || die "$1 needs a value (see --help)"
}

# Whole numbers only, so the scripts need no calculator.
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

check_clock() {
    date +%s%N | grep -qE '^[0-9]{19}$' || die "date does not give nanoseconds (+%s%N); GNU coreutils' date is needed"
}

build_targets() {
    command -v cmake >/dev/null || die "cmake is missing, so $* cannot be built (apt-get install cmake g++)"
    echo "building $* in $build_dir ..."
    if ! cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >"$data_root/cmake-configure.log" 2>&1; then
        return 1
    fi
    cmake --build "$build_dir" -j2 --target "$@" >"$data_root/cmake-build.log" 2>&1
}

# Builds what is missing of the tool (when measured) and the generator (when
# wanted) into the build folder; stops when the tool cannot be had.
build_missing_programs() {
    mkdir -p "$data_root"
    local missing_targets=()
    [[ -z $generator || -x $generator ]] || missing_targets+=(generate_bench_data)
    if [[ $with_tool -eq 1 && ! -x $tool && $tool == "$build_dir/cli/tovrik-extract" ]]; then
        missing_targets+=(tovrik-extract)
    fi
    if [[ ${#missing_targets[@]} -gt 0 ]] && ! build_targets "${missing_targets[@]}"; then
        echo "note: the cmake build failed (see $data_root/cmake-configure.log and cmake-build.log)"
    fi
    if [[ -n $generator && ! -x $generator ]]; then
        # The generator needs only the C++ library and the program's text
        # conversion, so it can still be built on its own while the rest of the
        # project does not build.
        command -v g++ >/dev/null || die "the data generator could not be built: g++ is missing"
        generator="$data_root/generate_bench_data"
        echo "building the data generator on its own with g++ ..."
        g++ -std=c++20 -O2 -I"$repo_root" "$repo_root"/bench/*.cpp "$repo_root"/extract/text_conversion.cpp \
            "$repo_root"/extract/text_encoding.cpp -o "$generator" ||
            die "the data generator could not be built"
    fi
    if [[ $with_tool -eq 1 && ! -x $tool ]]; then
        die "tovrik-extract not found at $tool and it could not be built; give --tool PATH or --build DIR${tool_missing_hint:-}"
    fi
}
