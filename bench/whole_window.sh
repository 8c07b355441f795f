#!/bin/bash
# The whole window taking traffic: build/velmora with build/velmora-engine at
# --rate 0 in a private namespace and private folders, on the display given
# (run it under xvfb-run). From the program attaching to the stand-in's
# "source done" (the stand-in has written its last message; the reader's
# queue holds at most 4,096 messages, so that is when the window took them):
# - transactions and messages a second taken into the window, the messages as
#   a share of the reader's design bound (256 messages every 10 ms); budget:
#   at least 90 % for the small mix;
# - the UI thread's processor time as a share of one core over that time;
#   budget: below 75 %;
# - the transactions the stand-in sent (none filtered: --notify 0) against the
#   rows the window's sessions grids show once it has taken them (the window is
#   closed 2 s after "source done" and writes its row count as it closes, to the
#   file VELMORA_ROWS_AT_CLOSE names); budget: every one shown;
# - input to pixels during ingest: bench_gui_live_wheel (as bench/live_wheel.sh
#   runs it) turns the wheel over the sessions grid from the attach on, a notch
#   each time the pixels around the pointer have stayed still for 100 ms, and
#   times each notch until those pixels change; no notch is sent after "source
#   done"; the median and the 95th percentile, budget: within 50 ms;
# - beside them, the whole window's processor time (all its threads) and the
#   stand-in's, each as a share of one core: which of the two, or the machine,
#   held the rate back;
# - for the mixed and large mixes (mixed is the stand-in's default), what the
#   link alone delivers of the same traffic (bench_engine_sim: the same seed,
#   count and notifications through the channels and the reader into a sink
#   that only counts, run three times after the window has closed: the median)
#   and the most the reader's drain carries of that traffic while messages
#   stay queued (bench_engine_sim packs its messages into passes of at most
#   256 messages and 4 MiB, one every 10 ms), and the window's rate as a share
#   of the lower of the two; budget for the mixed mix: at least 90 %, the
#   same allowance the small mix has against the bound. The counting sink
#   empties the queue in every pass, and a pass that finds it empty is asked
#   for at once by the next message instead of 10 ms later: the link alone
#   then runs past what the drain carries to a receiver that takes any time
#   over its messages (one run's figure moved by a fifth between runs, as the
#   runs fell on either side of that).
# Figures on a loaded machine are the machine's as much as the program's:
# print `uptime` beside them.
#
# The wheel notches take the UI thread's time as well, and the pixel reads the
# display's: "none" as the fourth argument leaves them out, for rates comparable
# with runs without input. Run it under xvfb-run -s "-screen 0 1920x1200x24".
#
# Usage: bench/whole_window.sh [transactions, default 20000]
#                              [sizes: small (default), mixed (the stand-in's default) or large]
#                              [build folder, default build] [input: wheel (default) or none]
set -u
count=${1:-20000}
sizes=${2:-small}
build=${3:-build}
input=${4:-wheel}
. "$(dirname "$0")/window_bench.sh"
window_bench_setup whole_window "$build"
export XDG_CONFIG_HOME="$dir/config"
# A profile past its first run. On a first run capture stays off until the
# start timer has shown the first-run dialog, and the event slots drop what
# arrives meanwhile; the stand-in sends from the moment the window attaches, so
# the transactions of the passes the reader runs before that would count as
# sent and never be shown.
(umask 077; mkdir -p "$XDG_CONFIG_HOME/Ostrandt/Corvantis" &&
  printf 'VelmoraProfile 1\n[]\nFirstRun=int:0\n' >"$XDG_CONFIG_HOME/Ostrandt/Corvantis/profile")

probe="$build/bench/bench_gui_live_wheel"
[ "$input" = none ] || [ -x "$probe" ] || { echo "whole_window: $probe is not built" >&2; exit 2; }
link_bench="$build/bench/bench_engine_sim"
case "$sizes" in
  small) link_counts= ;;
  mixed) link_counts="0 0 $count" ;;
  large) link_counts="0 $count 0" ;;
  *) echo "whole_window: sizes must be small, mixed or large" >&2; exit 2 ;;
esac
[ -z "$link_counts" ] || [ -x "$link_bench" ] || { echo "whole_window: $link_bench is not built" >&2; exit 2; }
seed=7
probe_pid=
trap '[ -z "$probe_pid" ] || kill "$probe_pid" 2>/dev/null; window_bench_finish' EXIT

"$build/velmora-engine" --rate 0 --count "$count" --sizes "$sizes" --seed "$seed" --notify 0 >"$dir/engine.log" 2>&1 &
engine_pid=$!
for _ in $(seq 1 200); do grep -q '^ready' "$dir/engine.log" && break; sleep 0.05; done
VELMORA_ROWS_AT_CLOSE="$dir/rows.txt" "$build/velmora" >"$dir/window.log" 2>&1 &
window_pid=$!

ticks=$(getconf CLK_TCK)
ticks_of() { awk '{print $14 + $15}' "$1" 2>/dev/null || echo 0; }
ui_ticks() { ticks_of "/proc/$window_pid/task/$window_pid/stat"; }
waited=0
until grep -qi 'attach' "$dir/engine.log"; do
  sleep 0.02; waited=$((waited + 1))
  [ $waited -lt 3000 ] || { echo "whole_window: the window never attached" >&2; exit 1; }
done
start=$(date +%s.%N)
start_ticks=$(ui_ticks)
start_window=$(ticks_of "/proc/$window_pid/stat")
start_engine=$(ticks_of "/proc/$engine_pid/stat")
if [ "$input" = wheel ]; then
  "$probe" --pid "$window_pid" --notches 100000 --still 100 --at 0.3,0.55 --until "$dir/ingest-done" \
    >"$dir/wheel.txt" 2>&1 &
  probe_pid=$!
fi
until grep -q 'source done' "$dir/engine.log"; do
  sleep 0.02
  kill -0 "$window_pid" 2>/dev/null || { echo "whole_window: the window ended" >&2; exit 1; }
done
end=$(date +%s.%N)
end_ticks=$(ui_ticks)
end_window=$(ticks_of "/proc/$window_pid/stat")
end_engine=$(ticks_of "/proc/$engine_pid/stat")
touch "$dir/ingest-done"

# The window takes what is queued, then closes and writes the rows it shows.
sleep 2
[ -z "$probe_pid" ] || { wait "$probe_pid"; probe_pid=; }
kill -TERM "$window_pid" 2>/dev/null
for _ in $(seq 1 300); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.05; done
shown=$(cat "$dir/rows.txt" 2>/dev/null)

done_line=$(grep 'source done' "$dir/engine.log")
sent=$(sed -n 's/.*sent=\([0-9]*\).*/\1/p' <<<"$done_line")
messages=$(sed -n 's/.*transaction-messages=\([0-9]*\).*/\1/p' <<<"$done_line")
echo "whole window, $sizes mix, $(uptime | sed 's/.*load/load/')"
awk -v s0="$start" -v s1="$end" -v t0="$start_ticks" -v t1="$end_ticks" -v hz="$ticks" -v n="$sent" \
    -v m="$messages" -v sizes="$sizes" -v w0="$start_window" -v w1="$end_window" -v e0="$start_engine" \
    -v e1="$end_engine" 'BEGIN {
  s = s1 - s0; bound = 25600; share = 100 * m / s / bound; ui = 100 * (t1 - t0) / hz / s
  printf "  sent %d transactions, %d messages (%.2f a transaction) in %.2f s\n", n, m, m / n, s
  printf "  taken: %8.0f transactions/s, %8.0f messages/s = %5.1f%% of the bound of %d",
         n / s, m / s, share, bound
  if (sizes == "small") printf " (budget 90%%: %s)", (share >= 90 ? "pass" : "short")
  printf "\n  UI thread: %5.1f%% of one core (budget below 75%%: %s)\n", ui, (ui < 75 ? "pass" : "short")
  printf "  the window, all threads: %5.1f%% of one core; the stand-in: %5.1f%%\n", 100 * (w1 - w0) / hz / s,
         100 * (e1 - e0) / hz / s
}'
if [ -n "$shown" ]; then
  echo "  sessions sent $sent, shown $shown (budget all shown: $([ "$shown" -ge "$sent" ] && echo pass || echo short))"
else
  echo "  sessions sent $sent, shown: not written (the window did not close in time)"
fi
if [ -n "$link_counts" ]; then
  link_rates=()
  for _ in 1 2 3; do
    # shellcheck disable=SC2086
    link_line=$("$link_bench" --only link --seed "$seed" --notify 0 $link_counts | grep "^$sizes ")
    link_rates+=("$(sed -n 's/.*: *\([0-9]*\) transactions\/s.*/\1/p' <<<"$link_line")")
  done
  link_rate=$(printf '%s\n' "${link_rates[@]}" | sort -n | sed -n 2p)
  drain_rate=$(sed -n 's/.*at most at \([0-9]*\) transactions\/s.*/\1/p' <<<"$link_line")
  awk -v n="$sent" -v s0="$start" -v s1="$end" -v link="$link_rate" -v drain="$drain_rate" -v sizes="$sizes" \
      -v runs="${link_rates[*]}" 'BEGIN {
    rate = n / (s1 - s0)
    printf "  the link alone, the same traffic (median of %s): %8.0f transactions/s; the window took %5.1f%% of it\n",
           runs, link, 100 * rate / link
    delivered = drain < link ? drain : link
    share = 100 * rate / delivered
    printf "  the drain carries it at most at %8.0f transactions/s; the window took %5.1f%% of the lower", drain, share
    if (sizes == "mixed") printf " (budget 90%%: %s)", (share >= 90 ? "pass" : "short")
    printf "\n"
  }'
fi
if grep -q 'CFirstRunDlg' "$dir/window.log"; then
  echo "  (the window ran its first run: what arrived before capture was on is dropped, as on every first run)"
fi
[ "$input" = wheel ] || exit 0
grep -v '^  load average' "$dir/wheel.txt"
