#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs every target for
# [seconds] (default 600) over its seed corpus fuzz/corpus/<target>/, the
# targets spread over all cores. Inputs found on the way are kept in
# build-fuzz/campaign/<target>/ for the next run (the seed corpus stays as it
# is); findings go to build-fuzz/findings/<target>/. Prints the executions and
# executions a second of every target and each finding; fails on any finding.
# A finding is a crash, a broken invariant, a leak, an input that takes more
# than 2 GiB, or one that takes more than a second: the campaign notes every
# input slower than a second (and stops a target only at ten seconds), then runs
# each such input again alone, so a machine busy with other work does not
# count as a hang.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

# The sanitizer's allocator gives freed memory back to the system now and then;
# on a busy machine that alone can stall an input for seconds.
export ASAN_OPTIONS=allocator_release_to_os_interval_ms=-1${ASAN_OPTIONS:+:$ASAN_OPTIONS}

targets=()
for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
cores=$(nproc)
workers=$(( cores / ${#targets[@]} ))
(( workers >= 1 )) || workers=1
root=$PWD/build-fuzz

# One target: `workers` processes for `seconds`, their logs in build-fuzz/logs/<target>/.
run_target() {
    local target=$1 seconds=$2 workers=$3 root=$4
    local logs=$root/logs/$target findings=$root/findings/$target campaign=$root/campaign/$target
    local seeds=$root/../fuzz/corpus/$target
    rm -rf "$logs"
    mkdir -p "$logs" "$findings" "$campaign"
    local options=(-max_total_time="$seconds" -timeout=10 -report_slow_units=1 -rss_limit_mb=2048 -print_final_stats=1
                   -artifact_prefix="$findings/")
    if (( workers > 1 )); then
        (cd "$logs" && "$root/fuzz/fuzz_$target" "${options[@]}" -jobs="$workers" -workers="$workers" \
            "$campaign" "$seeds" >/dev/null 2>&1) || true
    else
        "$root/fuzz/fuzz_$target" "${options[@]}" "$campaign" "$seeds" >"$logs/fuzz-0.log" 2>&1 || true
    fi
}
export -f run_target

start=$(date +%s)
# All targets at once: with fewer cores than targets each gets a share of them.
printf '%s\n' "${targets[@]}" | xargs -P "${#targets[@]}" -I{} bash -c \
    'run_target "$1" "$2" "$3" "$4"' _ {} "$seconds" "$workers" "$root"
echo "== fuzz campaign: ${seconds} s per target, $workers process(es) each, $(( $(date +%s) - start )) s in all"

# Slow inputs again, alone: a hang only when it takes over a second again.
for target in "${targets[@]}"; do
    for unit in $(find "$root/findings/$target" -type f \( -name 'slow-unit-*' -o -name 'timeout-*' \) -newermt "@$start"); do
        if "$root/fuzz/fuzz_$target" -timeout=1 "$unit" >/dev/null 2>&1; then
            rm -f "$unit"
        else
            echo "$target: $(basename "$unit") takes over a second when run alone"
        fi
    done
done

status=0
printf '%-20s %14s %10s  %s\n' target executions exec/s findings
for target in "${targets[@]}"; do
    executions=0 rate=0
    for log in "$root/logs/$target"/fuzz-*.log; do
        units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        if [ -z "$units" ]; then  # ended early: its last progress line
            units=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
        fi
        per=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
        executions=$(( executions + ${units:-0} ))
        rate=$(( rate + ${per:-0} ))
    done
    found=$(find "$root/findings/$target" -type f -newermt "@$start" | sort)
    if grep -qE '^==[0-9]+==ERROR|invariant broken|^SUMMARY: ' "$root/logs/$target"/fuzz-*.log &&
       ! grep -qE 'ERROR: libFuzzer: timeout' "$root/logs/$target"/fuzz-*.log; then
        found=${found:-"see $root/logs/$target"}
    fi
    printf '%-20s %14s %10s  %s\n' "$target" "$executions" "$rate" "${found:-none}"
    if [ -n "$found" ]; then
        status=1
        grep -hE 'ERROR|invariant broken|SUMMARY' "$root/logs/$target"/fuzz-*.log | head -5 | sed 's/^/    /'
    fi
done
exit $status
