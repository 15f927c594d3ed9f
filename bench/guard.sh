#!/usr/bin/env bash
# CI guard: one short benchmark run; fails when a ratio measured within it
# falls far below its target (interpreter under 5x libvterm over the
# corpus or under 2.5x on any stream, DisplayFile to telnet under 40% of
# the interpreter alone or over 2 writes per SendRaw, a waiting door over 1%
# of a core, a key taking over 5 ms at the median). Ratios of one run, so a
# slow or busy machine does not trip it. Then a real vxdemo from outside
# (bench/outside.py --guard): the title screen and menu in over 3 writes or
# a bar move in over 1 fail, and so do memory and start-up far past their
# targets (the program linked against a shared library again: memory of
# one door and of each of 100 waiting doors). About a minute.
#   bench/guard.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
cmake -S "$root" -B "$dir" >/dev/null
cmake --build "$dir" -j8 --target vxbench vxbench_probe vxbench_floor vxdemo
if [ ! -x "$dir/bench/vxbench" ]; then
  echo "guard: no vxbench (Google Benchmark missing: Debian libbenchmark-dev)" >&2
  exit 1
fi
json="$dir/bench/guard.json"
VXBENCH_WAIT_SECONDS=3 "$dir/bench/vxbench" --benchmark_min_time=0.1 \
  --benchmark_filter='^(Interpreter|Vterm|DisplayFile|Session/(wait_cpu|key_latency))' \
  --benchmark_out="$json" --benchmark_out_format=json </dev/null
echo
python3 "$root/bench/ratios.py" --guard "$json"
echo
sync  # a just-linked vxdemo counts as private memory until written back
python3 "$root/bench/outside.py" "$dir" --runs 5 --doors 100 --keys 50 --guard
