#!/usr/bin/env bash
# Starts the engine stand-in with a demonstration mix in a private namespace, then
# Velmora; the stand-in is stopped when Velmora ends or on Ctrl+C.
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
export VELMORA_IPC_NAMESPACE="${VELMORA_IPC_NAMESPACE:-velmora-demo-$$-}"
log="$(mktemp -t velmora-engine.XXXXXX)"
"$build/velmora-engine" --rate 12 --sizes mixed --inbound 10 --notify 8 >"$log" 2>&1 &
engine=$!
stop_engine() {
  if kill -0 "$engine" 2>/dev/null; then
    kill -TERM "$engine" 2>/dev/null || true
    wait "$engine" 2>/dev/null || true
  fi
  rm -f "$log"
}
trap stop_engine EXIT
trap 'exit 130' INT TERM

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

if [ -x "$build/velmora" ]; then
  "$build/velmora" "$@"
else
  echo "demo: the engine stand-in ran, but the user interface (velmora) is not built yet; nothing to show." >&2
  exit 1
fi
