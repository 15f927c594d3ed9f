#!/usr/bin/env bash
# Builds and runs every benchmark, then prints the ratio table.
#   bench/run.sh [BUILD_DIR] [google-benchmark flags...]
# BUILD_DIR defaults to build-bench; the JSON lands in BUILD_DIR/bench/results.json.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-bench}"
[ $# -gt 0 ] && shift
cmake -S "$root" -B "$dir" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target vxbench vxbench_probe vxdemo vxbench_corpus
if [ ! -x "$dir/bench/vxbench" ]; then
  echo "no vxbench: Google Benchmark is missing (Debian: libbenchmark-dev)" >&2
  exit 1
fi
json="$dir/bench/results.json"
"$dir/bench/vxbench" --benchmark_out="$json" --benchmark_out_format=json "$@" </dev/null
echo
python3 "$root/bench/ratios.py" "$json"
