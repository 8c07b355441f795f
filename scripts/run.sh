#!/usr/bin/env bash
# Installs what is missing, builds, and runs Velmora with the engine stand-in feeding it traffic.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x scripts/demo.sh ]; then
  exec scripts/demo.sh
fi
echo "The user interface and the engine stand-in are still being built; nothing to run yet." >&2
exit 1
