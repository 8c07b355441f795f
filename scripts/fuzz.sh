#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs every target for
# [seconds] (default 600) over its seed corpus fuzz/corpus/<target>/, the
# targets spread over all cores. Inputs found on the way are kept in
# build-fuzz/campaign/<target>/ for the next run (the seed corpus stays as it
# is); findings go to build-fuzz/findings/<target>/. Prints the executions and
# executions a second of every target and each finding; fails on any finding.
# A finding is a crash, a broken invariant, a leak, an input that takes more
# than 2 GiB, or one that takes more than a second. Each target runs in
# libFuzzer's fork mode: its inputs run in child processes, one after another,
# and a child that stops at the ten-second timeout (a machine busy with other
# work can stall an input that long) is replaced by a new one while the timing
# input is kept; every input slower than a second is noted, and each is run
# again alone afterwards, a hang only when it takes over a second of processor
# time then. Any other finding ends the target at once.
# With --build-only it builds the targets and stops.
#   scripts/fuzz.sh [seconds | --build-only]
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
if [ "${1:-}" = "--build-only" ]; then build_only=1; shift; fi
seconds=${1:-600}
scripts/install-deps.sh
# Line tables are all the findings' stack traces need.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_DEBUG_INFO=LINES -DVELMORA_FUZZ=ON >/dev/null

# The sanitizer's allocator gives freed memory back to the system now and then;
# on a busy machine that alone can stall an input for seconds.
export ASAN_OPTIONS=allocator_release_to_os_interval_ms=-1${ASAN_OPTIONS:+:$ASAN_OPTIONS}

targets=()
for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
# The targets alone: the seed maker (and the stand-in it needs) is built when asked for.
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
if [ "$build_only" -eq 1 ]; then exit 0; fi
cores=$(nproc)
workers=$(( cores / ${#targets[@]} ))
(( workers >= 1 )) || workers=1
root=$PWD/build-fuzz

# One target, its logs in build-fuzz/logs/<target>/: first every input of its
# corpora once (replay.log; the fork mode's own first pass skips an input that
# crashes, so a fixed finding that came back would go unseen), then `workers`
# child processes at a time for `seconds` (fuzz.log).
run_target() {
    local target=$1 seconds=$2 workers=$3 root=$4
    local logs=$root/logs/$target findings=$root/findings/$target campaign=$root/campaign/$target
    local seeds=$root/../fuzz/corpus/$target
    rm -rf "$logs"
    mkdir -p "$logs" "$findings" "$campaign"
    local limits=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/")
    "$root/fuzz/fuzz_$target" "${limits[@]}" -runs=0 "$campaign" "$seeds" >"$logs/replay.log" 2>&1 || true
    "$root/fuzz/fuzz_$target" "${limits[@]}" -fork="$workers" -ignore_timeouts=1 -ignore_ooms=0 -ignore_crashes=0 \
        -max_total_time="$seconds" -report_slow_units=1 "$campaign" "$seeds" >"$logs/fuzz.log" 2>&1 || true
}
export -f run_target

start=$(date +%s)
# All targets at once: with fewer cores than targets each gets a share of them.
printf '%s\n' "${targets[@]}" | xargs -P "${#targets[@]}" -I{} bash -c \
    'run_target "$1" "$2" "$3" "$4"' _ {} "$seconds" "$workers" "$root"
echo "== fuzz campaign: ${seconds} s per target, $workers child process(es) at a time each, $(( $(date +%s) - start )) s in all"

# Slow inputs again, alone: a hang when it fails or its run takes over a
# second of processor time: the process's user and system time less that of
# the same process with an empty input (the sanitizers' start alone takes most
# of a second). Wall time would count the other work of a shared machine.
cpu_seconds() {  # user + system seconds of running "$@"; fails when it fails
    local times
    times=$( { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>&1; } 2>&1 ) || return 1
    awk -v times="$times" 'BEGIN { split(times, t, " "); print t[1] + t[2] }'
}
empty=$(mktemp)
hangs=()
for target in "${targets[@]}"; do
    units=$(find "$root/findings/$target" -type f \( -name 'slow-unit-*' -o -name 'timeout-*' \) -newermt "@$start")
    [ -n "$units" ] || continue
    start_cpu=$(cpu_seconds "$root/fuzz/fuzz_$target" "$empty")
    for unit in $units; do
        if cpu=$(cpu_seconds "$root/fuzz/fuzz_$target" -timeout=30 "$unit") &&
           awk -v run="$cpu" -v start="$start_cpu" 'BEGIN { exit !(run - start <= 1) }'; then
            rm -f "$unit"
        else
            echo "$target: $(basename "$unit") fails or takes over a second when run alone (${cpu:-?} s, start $start_cpu s)"
            hangs+=("$unit")
        fi
    done
done
rm -f "$empty"

# After each child the fork mode prints
#   #<executions>: cov: .. corp: .. exec/s <that child's rate> oom/timeout/crash: o/t/c time: <s>s job: ..
# the last such line holding the totals (the children still running when the
# time is up are stopped uncounted, so the figures are a lower bound); a
# child's finding ends the run with that child's log copied in. A timeout is
# no finding in itself: its input is run again alone above.
status=0
printf '%-20s %14s %10s %9s  %s\n' target executions exec/s timeouts findings
for target in "${targets[@]}"; do
    log=$root/logs/$target/fuzz.log
    read -r executions elapsed timeouts < <(sed -nE \
        's|^#([0-9]+): .* oom/timeout/crash: [0-9]+/([0-9]+)/[0-9]+ time: ([0-9]+)s.*|\1 \3 \2|p' "$log" | tail -1) || true
    executions=${executions:-0} timeouts=${timeouts:-0}
    rate=$(( executions / ( ${elapsed:-0} > 0 ? elapsed : 1 ) ))
    found=$(find "$root/findings/$target" -type f ! -name 'slow-unit-*' ! -name 'timeout-*' -newermt "@$start" | sort)
    for unit in "${hangs[@]}"; do
        if [[ $unit == "$root/findings/$target/"* ]]; then found+=" $unit"; fi
    done
    errors=$(grep -hE '^==[0-9]+==ERROR|invariant broken|^SUMMARY: |^INFO: log from the inner process' \
             "$root/logs/$target/replay.log" "$log" | grep -v 'SUMMARY: libFuzzer: timeout' || true)
    if [ -n "$errors" ]; then
        found=${found:-"see $root/logs/$target"}
    fi
    if (( executions == 0 )); then
        found=${found:-"no executions, see $log"}
    fi
    printf '%-20s %14s %10s %9s  %s\n' "$target" "$executions" "$rate" "$timeouts" "${found:-none}"
    if [ -n "$found" ]; then
        status=1
        grep -hE 'ERROR|invariant broken|SUMMARY' "$root/logs/$target"/*.log | head -5 | sed 's/^/    /'
    fi
done
exit $status
