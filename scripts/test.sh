#!/usr/bin/env bash
# Installs what is missing, checks the folders' include order, builds Velmora
# and runs every test:
#  1. an AddressSanitizer + UndefinedBehaviorSanitizer build (clang) of the
#     programs and every test, core and GUI (the GUI ones each on a virtual
#     display of its own), and every test run in it;
#  2. a ThreadSanitizer build (clang) of the core tests whose names contain
#     "Concurrency", and those tests;
#  3. the engine stand-in's tests again with the monotonic clock near 30 s, as on
#     a machine just booted (a private time namespace);
#  4. a clang build of the fuzz targets, each run for about 20 seconds over its
#     corpus (scripts/fuzz.sh); any finding fails the tests;
#  5. the normal (optimised, GCC) build of the programs and the benchmarks, as
#     shipped, with the test programs that start the whole program or the
#     stand-in (the main window's tests among them), and those tests run in it.
# The builds that no sanitizer test needs (the thread sanitizer, fuzz and
# normal builds) run at the lowest priority beside the sanitizer build and
# tests: the window tests spend much of their time waiting for their displays,
# the stand-in and the toolkit's timers, and those builds take that time.
# Every test runs in the sanitizer build. The tests that start the whole
# program or the stand-in run again in the normal build: a race the
# sanitizers' slowness hides, or an order of evaluation GCC and clang differ
# on, shows there; building every test a second time, optimised, cost a third
# of the command's time on two cores, these few cost about 3.5 minutes of
# processor time to build and as much to run. The sanitizer builds use clang, which compiles them in about
# half the time GCC takes; the normal build stays GCC's, so both compilers
# build every file of the program.
# At its end it prints the wall time of each stage, the failed stages with
# their failed tests, and the tests that passed only when run again.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
stage_start=$SECONDS
run_start=$SECONDS
stage_name=""
# Starts the stage named $1 (the one before it ends).
stage() {
  end_stage
  stage_name=$1
  stage_start=$SECONDS
  echo "== $1"
}
end_stage() {
  if [ -n "$stage_name" ]; then stages+=("$stage_name|$((SECONDS - stage_start))"); fi
  stage_name=""
}
# A stage that failed is named again at the end, with the tests that failed in
# it, so that the last lines of a long run say what went wrong; so are tests
# that failed once and passed when run again alone.
failures=()
second_run_passes=()
# Marks the current stage failed; $1 (optional) is a ctest build folder whose
# failed tests are listed.
stage_failed() {
  local detail=""
  if [ -n "${1:-}" ] && [ -s "$1/Testing/Temporary/LastTestsFailed.log" ]; then
    detail=$(cut -d: -f2- "$1/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')
  fi
  failures+=("$stage_name${detail:+: $detail}")
  status=1
}
print_stage_times() {
  local code=$?
  end_stage
  # Background builds a failed stage left running end with the command.
  if [ -n "${background_pid:-}" ] && kill -0 "$background_pid" 2>/dev/null; then
    kill -TERM -- "-$background_pid" 2>/dev/null || true
  fi
  echo "== wall time of each stage"
  local entry
  for entry in "${stages[@]}"; do
    printf '%-48s %6d s\n' "${entry%|*}" "${entry##*|}"
  done
  printf '%-48s %6d s\n' "all" "$((SECONDS - run_start))"
  if [ "${#second_run_passes[@]}" -gt 0 ]; then
    echo "== failed once, passed when run again alone"
    printf '%s\n' "${second_run_passes[@]}"
  fi
  if [ "${#failures[@]}" -gt 0 ]; then
    echo "== failed"
    printf '%s\n' "${failures[@]}"
  elif [ "$code" -ne 0 ]; then
    echo "== failed: the stage \"${stages[-1]%|*}\" stopped the run (exit $code)"
  fi
}
trap print_stage_times EXIT

stage "install"
scripts/install-deps.sh
# Each source folder includes only the folders before it (README.md, Layout).
echo "== include order"
scripts/check_include_order.py
# Compiler-cache hits across checkouts in other folders.
export CCACHE_BASEDIR="$PWD"

jobs=$(nproc)
generator=(-G Ninja)

# The test builds write less debug information than a developer's: none in the
# normal one, line tables (for the sanitizers' stack traces) in the others. The
# test programs compile their sources in batches (unity builds), also where a
# build folder was once configured without.
unity=(-DVELMORA_UNITY_BUILD=ON)
# The test programs run as one process each (see VELMORA_TEST_PER_PROGRAM in
# CMakeLists.txt), the window tests that start the whole application or the
# stand-in as a few processes a folder; the thread-sanitizer pass, which picks
# tests by name, runs one process a test.
per_program=(-DVELMORA_TEST_PER_PROGRAM=ON)
# The sanitizer builds are clang's: it compiles them in about half GCC's time.
# Naming the compilers also turns a folder once configured with GCC over.
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

# The builds no sanitizer test needs, one after another at the lowest
# priority, beside the sanitizer build and tests: they take the processor
# time those leave (the links, the tests' waits). The thread sanitizer and fuzz
# builds come first, as later stages need them; the normal build last, as
# nothing waits for it before the end. Each writes "name|seconds|ok" (or
# "failed") to $background_times; their output goes to $background_log.
background_log=$PWD/build-background.log
background_times=$PWD/build-background.times
# The programs, the web view module and the benchmarks, optimised and without
# debug information, as shipped; with them the test folders that start the
# whole program or the stand-in (those that stay one process a test, in
# tests/CMakeLists.txt, and the stand-in's own), whose own sources compile
# unoptimised: what those tests try is the optimised program.
optimised_test_folders="engine_sim;gui_app;gui_icons;gui_mainframe;gui_panes"
normal_build() {
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_DEBUG_INFO=NONE \
    -DVELMORA_TESTS=ON -DVELMORA_GUI_TESTS=ON -DVELMORA_TEST_FOLDERS="$optimised_test_folders" -DVELMORA_TESTS_OPTIMISED=OFF \
    "${unity[@]}" "${per_program[@]}" >/dev/null
  cmake --build build -j "$jobs"
}
tsan_build() {
  cmake -S . -B build-tsan "${generator[@]}" "${clang[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DVELMORA_TSAN=ON -DVELMORA_GUI=OFF -DVELMORA_BENCH=OFF -DVELMORA_DEBUG_INFO=LINES "${unity[@]}" >/dev/null
  # Configured so, it holds only the test programs with such tests, of only
  # the files that hold them (tests/CMakeLists.txt).
  cmake --build build-tsan -j "$jobs"
}
timed_build() {  # name command...
  local name=$1 start=$SECONDS result=ok; shift
  echo "== $name"
  "$@" || result=failed
  echo "$name|$((SECONDS - start))|$result" >>"$background_times"
}
background_builds() {
  renice -n 19 -p "$BASHPID" >/dev/null
  timed_build "thread sanitizer build (background)" tsan_build
  timed_build "fuzz build (background)" scripts/fuzz.sh --build-only
  timed_build "normal build (background)" normal_build
}
: >"$background_times"
# In a process group of its own (job control on for the start), so that the
# whole of it can be stopped.
set -m
background_builds >"$background_log" 2>&1 &
background_pid=$!
set +m
# Waits until the background builds named have ended (or the background has).
wait_for_background() {
  local name
  for name in "$@"; do
    while ! grep -qF "$name|" "$background_times" && kill -0 "$background_pid" 2>/dev/null; do
      sleep 1
    done
  done
}
# Waits for the rest and adds the background builds' times to the stages; a
# failed one fails the run with the end of its output. Fails when any failed.
collect_background_builds() {
  wait "$background_pid" || true
  local line name seconds result failed=0
  while IFS='|' read -r name seconds result; do
    stages+=("$name|$seconds")
    if [ "$result" != ok ]; then failures+=("$name"); failed=1; fi
  done <"$background_times"
  if [ "$failed" -ne 0 ]; then
    echo "== the end of the background builds' output ($background_log)"
    tail -n 40 "$background_log"
    status=1
  fi
  return "$failed"
}

stage "sanitizer build (address, undefined behaviour)"
cmake -S . -B build-asan "${generator[@]}" "${clang[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DVELMORA_SANITIZE=ON -DVELMORA_GUI=ON -DVELMORA_GUI_TESTS=ON -DVELMORA_BENCH=OFF -DVELMORA_DEBUG_INFO=LINES "${unity[@]}" "${per_program[@]}" >/dev/null
cmake --build build-asan -j "$jobs"

# Runs the tests of build folder $1 with the ctest arguments after it, each
# command line led by the words in `runner`. Tests that fail are run once
# more, one at a time: a window test can miss a bound while the machine is
# busy with the others. The stage fails when any fails again; one that
# passes then is named at the end.
runner=()
run_tests() {
  local dir=$1; shift
  "${runner[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" && return 0
  local failed_log=$dir/Testing/Temporary/LastTestsFailed.log
  [ -s "$failed_log" ] || return 1
  local first; first=$(cut -d: -f2- "$failed_log")
  echo "== running the failed tests again, one at a time: $(echo $first)"
  local result=0
  "${runner[@]}" ctest --test-dir "$dir" --output-on-failure --rerun-failed "$@" || result=1
  local again="" name passed=""
  if [ "$result" -ne 0 ] && [ -s "$failed_log" ]; then again=$(cut -d: -f2- "$failed_log"); fi
  for name in $first; do
    grep -qxF "$name" <<<"$again" || passed+="$name "
  done
  if [ -n "$passed" ]; then second_run_passes+=("$stage_name: $passed"); fi
  return "$result"
}

status=0
display=(xvfb-run -a -s "-screen 0 1920x1200x24 -dpi 96")
# The toolkit's libraries keep some memory until exit; our code gets no such pass.
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp"

stage "sanitizer tests"
# Core and GUI tests in one run, so neither waits for the other's last test.
# Each GUI test binary starts a display of its own; xvfb-run's is the fallback.
runner=(env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "${display[@]}")
run_tests build-asan || stage_failed build-asan

stage "waiting for the thread sanitizer and fuzz builds"
wait_for_background "thread sanitizer build (background)" "fuzz build (background)"

stage "thread sanitizer tests"
# TSan needs a fixed address-space layout on new kernels.
if [ -f build-tsan/CTestTestfile.cmake ] && ctest --test-dir build-tsan -N -R Concurrency | grep -q 'Total Tests: [1-9]'; then
  runner=(setarch "$(uname -m)" -R env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1")
  run_tests build-tsan -R Concurrency || stage_failed build-tsan
fi

stage "stand-in tests on a just-booted clock"
# The stand-in's times start from the monotonic clock; a young machine's clock
# is below the times of the generator and of saved sessions.
offset=$((30 - $(cut -d. -f1 /proc/uptime)))
if unshare -T --monotonic="$offset" true 2>/dev/null; then
  env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    unshare -T --monotonic="$offset" build-asan/tests/tests_engine_sim || stage_failed
else
  echo "skipped: this kernel or user cannot make a time namespace"
fi

stage "fuzz targets (short pass)"
scripts/fuzz.sh 20 || stage_failed

stage "waiting for the normal build"
collect_background_builds || true

stage "optimised tests (whole program, stand-in, main window)"
# The same tests as the sanitizer build ran, optimised as users run them.
if grep -qx 'normal build (background)|[0-9]*|ok' "$background_times"; then
  runner=("${display[@]}")
  run_tests build || stage_failed build
else
  echo "skipped: the normal build failed"
fi
exit $status
