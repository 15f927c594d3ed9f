#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing (Debian).
#   scripts/deps.sh [--tests] [--bench]
# --tests: what the tests run (scripts/test.sh, the install check);
# --bench: what the benchmark scripts run beyond the build (bench/guard.sh,
# bench/figures.sh: strace counts a door's system calls, a telnet client
# is the real caller of one count).
set -euo pipefail
tests=0 bench=0
for arg in "$@"; do
  case "$arg" in
    --tests) tests=1 ;;
    --bench) bench=1 ;;
    *) echo "deps.sh: unknown option $arg (--tests, --bench)" >&2; exit 2 ;;
  esac
done
need=()
[ -f /usr/include/libtelnet.h ] || need+=(libtelnet-dev)
[ -f /usr/include/alsa/asoundlib.h ] || need+=(libasound2-dev)
[ -f /usr/include/fmt/format.h ] || need+=(libfmt-dev)  # vantra/door.h's Print
[ -f /usr/include/vterm.h ] || need+=(libvterm-dev)  # the benchmarks' comparison only
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)  # bench/ (vxbench)
if [ "$bench" = 1 ]; then
  command -v strace >/dev/null || need+=(strace)
  command -v telnet >/dev/null || need+=(telnet)  # outside.py's real client
  command -v pkg-config >/dev/null || need+=(pkg-config)  # finds libvterm for the comparison
fi
if [ "$tests" = 1 ]; then
  command -v tmux >/dev/null || need+=(tmux)
  command -v socat >/dev/null || need+=(socat)
  command -v telnet >/dev/null || need+=(telnet)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v pkg-config >/dev/null || need+=(pkg-config)
  command -v man >/dev/null || need+=(man-db)
fi
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi
