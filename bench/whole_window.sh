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
#   closed 2 s after "source done" and writes its rows as it closes); budget:
#   every one shown;
# - input to pixels during ingest: a wheel notch (up and down in turn) sent
#   through the X test extension over the sessions grid every 250 ms, timed to
#   the window's next frame that painted the grid after it (the window's
#   VELMORA_INPUT_MARKS); the median and the slowest, budget: the slowest
#   within 50 ms;
# - beside them, the whole window's processor time (all its threads) and the
#   stand-in's, each as a share of one core: which of the two, or the machine,
#   held the rate back.
# Figures on a loaded machine are the machine's as much as the program's:
# print `uptime` beside them.
#
# The wheel notches take the UI thread's time as well:
# "none" as the fourth argument leaves them out, for rates comparable with runs
# without input.
#
# Usage: bench/whole_window.sh [transactions, default 20000] [sizes: small (default), mixed or large]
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

"$build/velmora-engine" --rate 0 --count "$count" --sizes "$sizes" --seed 7 --notify 0 >"$dir/engine.log" 2>&1 &
engine_pid=$!
for _ in $(seq 1 200); do grep -q '^ready' "$dir/engine.log" && break; sleep 0.05; done
marks="$dir/input-marks.txt"
VELMORA_INPUT_MARKS="$marks" "$build/velmora" >"$dir/window.log" 2>&1 &
window_pid=$!

# Sends wheel notches over the largest grid rectangle of the marks, once one
# is there, every 250 ms until ended; one line "<CLOCK_MONOTONIC seconds>" a notch.
send_notches() {
  exec python3 - "$marks" <<'PYTHON'
import ctypes, sys, time
marks = sys.argv[1]
rect = None
while rect is None:
    try:
        rects = [list(map(int, l.split()[1:])) for l in open(marks) if l.startswith("grid ")]
        rects = [r for r in rects if r[2] > 0 and r[3] > 0]
        if rects: rect = max(rects, key=lambda r: r[2] * r[3])
    except OSError:
        pass
    time.sleep(0.05)
x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
xtst.XTestFakeMotionEvent(display, -1, rect[0] + rect[2] // 2, rect[1] + rect[3] // 2, 0)
x11.XFlush(display)
button = 5
while True:
    time.sleep(0.25)
    xtst.XTestFakeButtonEvent(display, button, 1, 0)
    xtst.XTestFakeButtonEvent(display, button, 0, 0)
    print("%.9f" % time.monotonic(), flush=True)
    x11.XFlush(display)
    button = 9 - button
PYTHON
}
# Started with the window (the interpreter may take a while to start); only
# the notches sent during ingest count (/proc/uptime reads the same clock,
# to 10 ms).
notches_pid=
if [ "$input" = wheel ]; then
  send_notches >"$dir/notches.txt" 2>"$dir/notches.log" &
  notches_pid=$!
fi

ticks=$(getconf CLK_TCK)
ticks_of() { awk '{print $14 + $15}' "$1" 2>/dev/null || echo 0; }
ui_ticks() { ticks_of "/proc/$window_pid/task/$window_pid/stat"; }
waited=0
until grep -qi 'attach' "$dir/engine.log"; do
  sleep 0.02; waited=$((waited + 1))
  [ $waited -lt 3000 ] || { echo "whole_window: the window never attached" >&2; exit 1; }
done
start=$(date +%s.%N)
start_uptime=$(cut -d' ' -f1 /proc/uptime)
start_ticks=$(ui_ticks)
start_window=$(ticks_of "/proc/$window_pid/stat")
start_engine=$(ticks_of "/proc/$engine_pid/stat")
until grep -q 'source done' "$dir/engine.log"; do
  sleep 0.02
  kill -0 "$window_pid" 2>/dev/null || { echo "whole_window: the window ended" >&2; exit 1; }
done
end=$(date +%s.%N)
end_ticks=$(ui_ticks)
end_window=$(ticks_of "/proc/$window_pid/stat")
end_engine=$(ticks_of "/proc/$engine_pid/stat")
end_uptime=$(cut -d' ' -f1 /proc/uptime)
[ -z "$notches_pid" ] || { kill "$notches_pid" 2>/dev/null; wait "$notches_pid" 2>/dev/null; }

# The window takes what is queued, then closes and writes the rows it shows.
sleep 2
kill -TERM "$window_pid" 2>/dev/null
for _ in $(seq 1 300); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.05; done
shown=$(sed -n 's/^shown \([0-9]*\)$/\1/p' "$marks" 2>/dev/null | tail -1)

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
if grep -q 'CFirstRunDlg' "$dir/window.log"; then
  echo "  (the window ran its first run: what arrived before capture was on is dropped, as on every first run)"
fi
# Each notch against the first frame mark after it.
[ "$input" = wheel ] || exit 0
awk 'FNR == NR { if ($1 == "frame") frames[++n] = $2; next }
     { sent = $1; for (i = 1; i <= n && frames[i] <= sent; ++i) {}
       if (sent < t0 || sent > t1) next
       if (i <= n) lat[++m] = 1000 * (frames[i] - sent); else ++unseen }
     END {
       if (m == 0) { print "  wheel notch to pixels: no notch was answered by a frame"; exit }
       for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (lat[j] < lat[i]) { t = lat[i]; lat[i] = lat[j]; lat[j] = t }
       printf "  wheel notch to pixels during ingest: median %.1f ms, slowest %.1f ms of %d notches", lat[int((m + 1) / 2)], lat[m], m
       if (unseen) printf " (%d without a frame)", unseen
       printf " (budget 50 ms: %s)\n", (lat[m] <= 50 && !unseen ? "pass" : "short")
     }' t0="$start_uptime" t1="$end_uptime" "$marks" "$dir/notches.txt"
