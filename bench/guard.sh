#!/usr/bin/env bash
# CI guard: fails when a figure falls clearly below its target. About a
# minute and a half. What each check is, its target, its limit and why:
#
# 1. One short benchmark run (bench/ratios.py --guard). Ratios are taken
#    within the run, so the machine's load weighs on both sides; the limits
#    sit far enough below the targets that a busy machine passes and a real
#    fall does not. A figure missing from the run fails too (no libvterm,
#    a benchmark skipped or filtered out).
#    - interpreter / libvterm: target 5x on every stream and 10x over the
#      corpus (geometric mean); limits 2.5x and 5x (half the target).
#    - DisplayFile to telnet / the interpreter alone, passes in turn, each
#      telnet pass until the kit has handed the whole file to the kernel:
#      target 95%; limit 60% (under heavy load the line's writer thread
#      waits for a core; output gathered no longer, or copied twice, falls
#      below it).
#    - DisplayFile to a UTF-8 caller / to a CP437 one: target 80%; limit 50%.
#    - write system calls per SendRaw to telnet: target 1; limit 2 (a count:
#      it does not move with the load).
#    - CPU of the probe door waiting in GetKey (3 s): target 0.1% of a core;
#      limit 1% (a door that woke every millisecond would be past it).
#    - a caller's byte and a console key to GetKey: target p99 under 1 ms;
#      the guard looks at the median only, under 5 ms: the tail follows the
#      machine's load, the median shows a wait put in the path.
# 2. A real vxdemo from outside (bench/outside.py --guard; its GUARD table):
#    - write system calls for the title screen and menu (cp437, and the
#      default auto with a caller that negotiates) and for a bar move: at
#      most 3 and 1, exactly the targets (counts do not move with the load).
#    - peak memory at the menu (VmHWM): target 1.75 MB, limit 1900 kB; PSS
#      of each of 100 waiting doors: target 130 kB, limit 155 kB. Memory
#      does not move with the load; the limits sit between the static door
#      (1.6 MB, 125 kB) and the same door on the shared C library (2.1 MB,
#      180 kB).
#    - connection accepted to the first menu, median of 5 starts: target
#      2.3 ms, limit 15 ms. The start waits for a core like any program (a
#      program that only answers, started the same way, takes a median 3 ms
#      at loads of 30 to 70 here); a start that waits for the caller or a
#      timer, or does several times the work, goes past 15 ms.
#    - one vxdemo waiting at its menu, 10 s: every thread's CPU at most
#      0.02% of a core (target 0.015%); 3 s under strace: at most 10 system
#      calls, none of them accept4 (target: one poll sleeping until input,
#      no accept4 unless someone knocked on the console socket); 100 doors
#      waiting together, 10 s: a door's share at most 0.02% (target for 1000
#      doors: 3% of one core, 0.003% a door). A waiting door uses nothing,
#      busy machine or not; the same door polling every 10 ms makes 293
#      calls in the 3 s and uses 0.14 to 0.16% of a core.
#   bench/guard.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
"$root/scripts/deps.sh" --bench  # strace, and what the comparison needs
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
python3 "$root/bench/outside.py" "$dir" --runs 5 --doors 100 --keys 50 \
  --wait-seconds 10 --waiting-doors 100 --guard
