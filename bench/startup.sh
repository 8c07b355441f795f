#!/bin/bash
# The program's start with the stand-in running: build/velmora is launched on
# the display given (run it under xvfb-run) against build/velmora-engine
# (generated traffic at 100 transactions a second) in a private namespace and
# private folders, and ended by SIGTERM once its first rows arrived.
# - a first run: an empty profile folder each time (the program resets its
#   layout and theme and writes the profile on exit);
# - a later run: the profile the previous run left.
# Each kind runs `runs` times; printed are the medians from the launch (the
# clock read just before the program is started) to each start-up mark the
# program writes where VELMORA_STARTUP_MARKS names a file:
#   toolkit ready           the toolkit has opened the display (process start,
#                           libraries, toolkit set-up)
#   engine linked           the engine's shared-memory objects are open
#   rules loaded and sent   the rules file is read and published to the engine
#   profile read            the user's profile is read and updated
#   window built            the main window and its panes exist
#   window shown            the main window is shown and drawn once (budget
#                           1 s from the launch: "pass"/"short")
#   event loop running      the toolkit's loop has taken its first turn
#   first rows listed       a sessions grid's refresh lists its first rows
#   first rows: event loop back   the loop has turned after that: they are drawn
# Figures on a loaded machine are the machine's as much as the program's:
# the load average is printed beside them, and the program's processor time
# (user and system) up to its end.
#
# Usage: bench/startup.sh [runs, default 5] [build folder, default build]
set -u
runs=${1:-5}
build=${2:-build}
. "$(dirname "$0")/window_bench.sh"
window_bench_setup startup "$build"

"$build/velmora-engine" --rate 100 --seed 7 >"$dir/engine.log" 2>&1 &
engine_pid=$!
for _ in $(seq 1 200); do grep -q '^ready' "$dir/engine.log" && break; sleep 0.05; done
grep -q '^ready' "$dir/engine.log" || { echo "startup: the stand-in did not start" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
last_mark="first rows: event loop back"

# One start: launches the program with the profile folder $1, waits for its
# last mark (at most 60 s), ends it and appends "<step>\t<seconds>" lines,
# relative to the launch, to $2.
one_start() {
  local config=$1 out=$2 marks="$dir/marks.txt"
  rm -f "$marks"
  local launch
  launch=$(date +%s.%N)
  XDG_CONFIG_HOME="$config" VELMORA_STARTUP_MARKS="$marks" "$build/velmora" >>"$dir/window.log" 2>&1 &
  window_pid=$!
  local deadline=$((SECONDS + 60))
  until grep -q "^$last_mark " "$marks" 2>/dev/null; do
    sleep 0.02
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$window_pid" 2>/dev/null; then
      echo "startup: the program did not show its first rows; its marks:" >&2
      cat "$marks" >&2 2>/dev/null
      tail -5 "$dir/window.log" >&2
      exit 1
    fi
  done
  local cpu  # user and system, all threads
  cpu=$(awk -v hz="$ticks" '{print ($14 + $15) / hz}' "/proc/$window_pid/stat")
  kill "$window_pid"
  wait "$window_pid" 2>/dev/null
  window_pid=
  awk -v t0="$launch" '{ c = $NF; t = $(NF - 1); NF -= 2; printf "%s\t%.4f\t%.4f\n", $0, t - t0, c }' \
    "$marks" >>"$out"
  printf "processor time at the end\t%.4f\t%.4f\n" "$cpu" "$cpu" >>"$out"
}

report() {
  local title=$1 file=$2
  echo "$title (medians of $runs: seconds from the launch, the step's share, the program's processor time):"
  awk -F'\t' '
    function median(which, name,    n, i, j, x, v) {
      n = count[name]
      for (i = 1; i <= n; ++i) v[i] = values[which, name, i]
      for (i = 2; i <= n; ++i) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; --j) v[j + 1] = v[j]; v[j + 1] = x }
      return v[int((n + 1) / 2)]
    }
    { if (!($1 in count)) order[++steps] = $1; ++count[$1]; values["wall", $1, count[$1]] = $2
      values["cpu", $1, count[$1]] = $3 }
    END {
      previous = 0
      for (s = 1; s <= steps; ++s) {
        name = order[s]; wall = median("wall", name); cpu = median("cpu", name)
        if (name == "processor time at the end") { printf "  %-34s            cpu %6.3f s\n", name, cpu; continue }
        line = sprintf("  %-34s %7.3f s (+%.3f)  cpu %6.3f s", name, wall, wall - previous, cpu)
        if (name == "window shown") line = line sprintf("  budget 1.000 s: %s", wall <= 1.0 ? "pass" : "short")
        previous = wall
        print line
      }
    }' "$file"
}

echo "start-up, $(uptime | sed 's/.*load/load/')"
first="$dir/first.tsv"
later="$dir/later.tsv"
for run in $(seq 1 "$runs"); do
  rm -rf "$dir/config-first"
  one_start "$dir/config-first" "$first"
done
# The later runs start from a profile that first runs wrote.
for run in $(seq 1 "$runs"); do one_start "$dir/config-first" "$later"; done
report "first run" "$first"
report "later run" "$later"
echo "  $(uptime | sed 's/.*load/load/')"
