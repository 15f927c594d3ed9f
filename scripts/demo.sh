#!/usr/bin/env bash
# Builds vxdemo and starts it as a local session with the example configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DVANTRA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target vxdemo vxview >/dev/null
exec build/vxdemo examples/door.cfg LOCAL
