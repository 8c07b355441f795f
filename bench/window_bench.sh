# Sourced by the benchmarks that run the built window with the stand-in
# (whole_window.sh, startup.sh): `window_bench_setup <name> <build folder>`
# checks the display and the programs, makes the private folder `dir` that the
# exit removes with the window and stand-in (`window_pid`, `engine_pid`), and
# exports a private namespace, data, log, state, data-home and cache folders,
# and unattended start. The profile folder (XDG_CONFIG_HOME) is the caller's.
window_bench_setup() {
  local name=$1 build=$2 program
  [ -n "${DISPLAY:-}" ] || { echo "$name: no display (run it under xvfb-run -a)" >&2; exit 2; }
  for program in "$build/velmora" "$build/velmora-engine"; do
    [ -x "$program" ] || { echo "$name: $program is not built" >&2; exit 2; }
  done
  dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-$name.XXXXXX")
  engine_pid=
  window_pid=
  trap window_bench_finish EXIT
  export VELMORA_IPC_NAMESPACE="${name//[^a-z]/}$$_" VELMORA_DATA_DIR="$dir/data" VELMORA_LOG_DIR="$dir/logs"
  export XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/share" XDG_CACHE_HOME="$dir/cache"
  export VELMORA_UNATTENDED=1
  mkdir -p "$VELMORA_DATA_DIR" "$XDG_CACHE_HOME"
}
window_bench_finish() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null && wait "$window_pid" 2>/dev/null
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null && wait "$engine_pid" 2>/dev/null
  rm -rf "$dir"
}
