#!/usr/bin/env bash
# Builds and runs every test: the normal build (unit and end-to-end tests)
# and the AddressSanitizer + UndefinedBehaviorSanitizer build (unit tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs=$(nproc)
cmake -S . -B build -DVANTRA_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
cmake -S . -B build-asan -DVANTRA_TESTS=ON -DVANTRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -E '^e2e_')
