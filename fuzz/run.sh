#!/usr/bin/env bash
# Runs fuzz targets for a while: fuzz/run.sh TARGET SECONDS, or
# fuzz/run.sh all SECONDS for every target side by side.
#
# TARGET is a name of fuzz/fuzz_<name>.cpp (interpreter, config, dropfile,
# keyboard, telnet, widgets). Builds first (fuzz/build.sh into build-fuzz/,
# or $FUZZ_BUILD). Each target grows its own corpus in
# <build>/corpus/<name>, starting from the checked-in seeds in
# fuzz/corpus/<name>; findings go to <build>/artifacts/<name>/ and the log
# to <build>/logs/<name>.log. FUZZ_FORK=N runs N fuzzing processes per
# target that carry on after a finding (for long runs); FUZZ_NO_BUILD=1
# runs the targets already built.
#
# Exit status 1 when a target found something, 0 otherwise; 0 with a
# message when clang's fuzzer runtime cannot be had (nothing was run).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
target=${1:-}
seconds=${2:-}
if [ -z "$target" ] || ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh TARGET|all SECONDS" >&2
  exit 2
fi

if [ -n "${FUZZ_NO_BUILD:-}" ]; then
  status=0  # use the targets already in $build
else
  "$root/fuzz/build.sh" "$build"
  status=$?
fi
if [ $status -eq 77 ]; then
  echo "fuzz/run.sh: skipped: no fuzzer runtime for clang on this machine"
  exit 0
elif [ $status -ne 0 ]; then
  echo "fuzz/run.sh: the build failed" >&2
  exit 1
fi

targets=()
if [ "$target" = all ]; then
  for f in "$root"/fuzz/fuzz_*.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n#fuzz_}")
  done
else
  [ -x "$build/fuzz_$target" ] || { echo "fuzz/run.sh: no target '$target'" >&2; exit 2; }
  targets=("$target")
fi

run_one() {
  local name=$1
  local corpus=$build/corpus/$name artifacts=$build/artifacts/$name log=$build/logs/$name.log
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  local opts=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
    -print_final_stats=1 -artifact_prefix="$artifacts/")
  if [ "${FUZZ_FORK:-0}" -gt 0 ]; then
    opts+=(-fork="$FUZZ_FORK" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  local before
  before=$(find "$artifacts" -type f | wc -l)
  (cd "$build" && UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    "./fuzz_$name" "${opts[@]}" "$corpus" "${seeds[@]}") >"$log" 2>&1
  local execs after
  execs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | awk '{s+=$2} END {print s+0}')
  if [ "$execs" = 0 ]; then
    execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  fi
  after=$(find "$artifacts" -type f | wc -l)
  if [ "$after" -gt "$before" ]; then
    echo "fuzz_$name: FOUND $((after - before)) input(s) in $artifacts (log: $log), ${execs:-?} executions"
    return 1
  fi
  echo "fuzz_$name: ok, ${execs:-?} executions in ${seconds}s"
}

pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
done
result=0
for p in "${pids[@]}"; do wait "$p" || result=1; done
exit $result
