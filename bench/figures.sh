#!/usr/bin/env bash
# Every figure of the README's performance table, and of the sentences
# around it, in one run; every figure line carries the machine's load
# average when it was measured (the machine is shared: a figure without its
# load says little), and each block prints the load before and after. About
# three minutes.
#   bench/figures.sh [BUILD_DIR]     (default: build-bench)
# 1. the benchmarks (bench/run.sh's run and table, a load column from the
#    JSON: interpreter/libvterm, DisplayFile to telnet and to a UTF-8
#    caller, the plain copy, the UTF-8 translation alone, writes per
#    SendRaw, waiting in GetKey, key latencies, start-up);
# 2. real vxdemo processes waiting at their menus (scripts/waiting_doors.py):
#    one door for 10 s with its system calls counted, then 1000 doors for
#    65 s (every door's minute tick falls in it), their first 10 s (no tick)
#    on a line of its own;
# 3. a real vxdemo from outside (bench/outside.py): connection to the first
#    menu and the floor under it, the whole process, memory of one door (and
#    by kind) and of 100 doors, writes for the title screen and menu and for
#    a bar move (a scripted caller, and a real telnet client), key to the
#    bar's move. Its waiting measure is left to block 2 (the guard runs it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-bench}"
load() { cut -d' ' -f1-3 /proc/loadavg; }

"$root/scripts/deps.sh" --bench
cmake -S "$root" -B "$dir" >/dev/null
cmake --build "$dir" -j8 --target vxbench vxbench_probe vxbench_floor vxdemo >/dev/null
# A program just linked sits dirty in the page cache and counts as private
# memory; written back it is shared like any installed program.
sync

echo "== benchmarks (load $(load))"
if [ -x "$dir/bench/vxbench" ]; then
  json="$dir/bench/results.json"
  "$dir/bench/vxbench" --benchmark_out="$json" --benchmark_out_format=json </dev/null >/dev/null
  python3 "$root/bench/ratios.py" "$json"
else
  echo "no vxbench: Google Benchmark is missing (Debian: libbenchmark-dev)"
fi
echo "(load after: $(load))"

echo
echo "== waiting doors (load $(load))"
python3 "$root/scripts/waiting_doors.py" "$dir" --seconds 10 --strace | sed -n 1,2p
# 65 s: the window holds a minute tick of every door; its first 10 s none
python3 "$root/scripts/waiting_doors.py" "$dir" --doors 1000 --seconds 65 --first 10 --settle 10
echo "(load after: $(load))"

echo
echo "== vxdemo from outside (load $(load))"
python3 "$root/bench/outside.py" "$dir" --runs 20 --doors 100 --keys 200 --only menu,memory,writes,keys
echo "(load after: $(load))"
