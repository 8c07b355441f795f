#!/usr/bin/env bash
# Starts the engine stand-in with a demonstration mix in a private namespace, then
# Velmora. Closing the window, Ctrl+C (SIGINT) and SIGTERM all end the same way:
# Velmora is asked to close, then the stand-in, and nothing of the namespace stays.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VELMORA_BUILD_DIR:-build}"
if [ ! -x "$build/velmora-engine" ]; then
  echo "demo: $build/velmora-engine is not built (run scripts/run.sh)" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in a desktop session" >&2
  echo "      or under a virtual one: xvfb-run -a scripts/demo.sh" >&2
  exit 1
fi
own_namespace=
if [ -z "${VELMORA_IPC_NAMESPACE:-}" ]; then
  export VELMORA_IPC_NAMESPACE="velmora-demo-$$-"
  own_namespace=1
fi
log="$(mktemp -t velmora-engine.XXXXXX)"
engine=
ui=

# Asks a process to end with SIGTERM, waits up to 10 s, then kills it.
stop_process() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 200); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

# The one way out: the window first (it leaves the engine link), then the stand-in.
stop_all() {
  trap '' INT TERM
  stop_process "$ui"
  stop_process "$engine"
  # A process that had to be killed leaves its objects; the namespace is ours alone.
  if [ -n "$own_namespace" ]; then
    rm -f /dev/shm/"$VELMORA_IPC_NAMESPACE"* 2>/dev/null || true
  fi
  rm -f "$log"
}
trap stop_all EXIT
# Running a trap waits for no foreground child: both processes run in the
# background and the script waits for them with `wait`, which a signal interrupts.
trap 'exit 130' INT
trap 'exit 143' TERM

"$build/velmora-engine" --rate 12 --sizes mixed --inbound 10 --notify 8 >"$log" 2>&1 &
engine=$!

for _ in $(seq 1 200); do
  grep -qx ready "$log" && break
  if ! kill -0 "$engine" 2>/dev/null; then
    cat "$log" >&2
    exit 1
  fi
  sleep 0.05
done
if ! grep -qx ready "$log"; then
  echo "demo: the engine stand-in did not get ready" >&2
  exit 1
fi

if [ ! -x "$build/velmora" ]; then
  echo "demo: the engine stand-in ran, but the user interface (velmora) is not built yet; nothing to show." >&2
  exit 1
fi
"$build/velmora" "$@" &
ui=$!
status=0
wait "$ui" || status=$?
ui=
exit "$status"
