#!/bin/bash
# A wheel notch in the whole window while it takes traffic: build/velmora with
# build/velmora-engine at --rate 0 (as fast as the link takes it, small mix)
# in a private namespace and private folders, on the display given (run it
# under xvfb-run -s "-screen 0 1920x1200x24"). Once the window has taken
# traffic for a few seconds, bench_gui_live_wheel turns the wheel over the
# sessions grid, notch by notch, and prints the time from each notch to the
# changed pixels on the screen: median and 95th percentile beside the 50 ms
# budget. The stand-in must still be sending when the last notch is timed
# (said below the figure); the load (`uptime`) is printed beside it.
#
# Usage: bench/live_wheel.sh [notches, default 25] [build folder, default build]
#                            [screenshot PPM of the window, optional]
set -u
notches=${1:-25}
build=${2:-build}
shot=${3:-}
. "$(dirname "$0")/window_bench.sh"
window_bench_setup live_wheel "$build"
export XDG_CONFIG_HOME="$dir/config"
probe="$build/bench/bench_gui_live_wheel"
[ -x "$probe" ] || { echo "live_wheel: $probe is not built" >&2; exit 2; }

# Enough transactions that the feed outlasts the notches (each waits for a
# still grid first).
"$build/velmora-engine" --rate 0 --count 2000000 --sizes small --seed 7 --notify 0 >"$dir/engine.log" 2>&1 &
engine_pid=$!
for _ in $(seq 1 200); do grep -q '^ready' "$dir/engine.log" && break; sleep 0.05; done
"$build/velmora" >"$dir/window.log" 2>&1 &
window_pid=$!
waited=0
until grep -qi 'attach' "$dir/engine.log"; do
  sleep 0.02; waited=$((waited + 1))
  [ $waited -lt 3000 ] || { echo "live_wheel: the window never attached" >&2; exit 1; }
done
sleep 3  # rows in the grid, the feed running
echo "wheel notch in the whole window, stand-in at --rate 0 (small mix), $(uptime | sed 's/.*load/load/')"
args=(--pid "$window_pid" --notches "$notches" --at 0.3,0.55)
[ -n "$shot" ] && args+=(--shot "$shot")
"$probe" "${args[@]}"
status=$?
kill -0 "$window_pid" 2>/dev/null || { echo "live_wheel: the window ended" >&2; exit 1; }
if grep -q 'source done' "$dir/engine.log"; then
  echo "  the stand-in had sent everything before the last notch: not a figure under traffic"
  status=1
else
  echo "  the stand-in was still sending after the last notch"
fi
exit $status
