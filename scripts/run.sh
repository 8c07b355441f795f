#!/usr/bin/env bash
# Installs what is missing, builds, and runs Velmora with the engine stand-in feeding it traffic.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_GUI=ON >/dev/null
cmake --build build -j "$(nproc)"
exec scripts/demo.sh "$@"
