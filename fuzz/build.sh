#!/usr/bin/env bash
# Builds the fuzz targets and the soak program into build-fuzz/ (or the
# folder given as $1) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. The library is compiled here straight from its
# sources, instrumented for coverage, so this build does not depend on the
# CMake tree.
#
# Exit status 0 and the targets in <out>/; 77 when clang's fuzzer runtime is
# missing and cannot be installed (fuzz/run.sh treats that as a skip).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
jobs=$(nproc)

mkdir -p "$out"

# Does clang link a fuzzer here? If not, try to install its runtime once.
probe() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$out/probe.cpp"
  "$cxx" -fsanitize=fuzzer,address,undefined "$out/probe.cpp" -o "$out/probe" >/dev/null 2>&1
}
if ! command -v "$cxx" >/dev/null || ! probe; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if command -v apt-get >/dev/null; then
    $sudo apt-get update -qq >/dev/null 2>&1 || true
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang libclang-rt-14-dev \
      >/dev/null 2>&1 || true
  fi
  if ! command -v "$cxx" >/dev/null || ! probe; then
    echo "fuzz/build.sh: clang's fuzzer runtime is not available (Debian: libclang-rt-14-dev)" >&2
    exit 77
  fi
fi

common=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fno-sanitize-recover=all
  -Wall -Wextra -Werror -I"$root")
lib_flags=("${common[@]}" -fsanitize=fuzzer-no-link,address,undefined
  -DVXDEMO_ART_DIR="\"$root/demo/art\"")

# The library and the demo door, minus the demo's main().
sources=()
# Every floor of the library (subfolders included) and the demo.
while IFS= read -r f; do
  [ "$f" = "$root/demo/main.cpp" ] && continue
  sources+=("$f")
done < <(for dir in platform session terminal input widgets vantra door demo; do
  [ -d "$root/$dir" ] && find "$root/$dir" -name '*.cpp'
done | sort)

# Two builds of it: instrumented for the fuzzers, plain for the soak (whose
# memory figures must be the door's own, not a sanitizer's).
plain_flags=(-std=c++20 -g -O2 -Wall -Wextra -Werror -I"$root" -DVXDEMO_ART_DIR="\"$root/demo/art\"")
build_lib() {
  local flavour=$1 lib=$2
  shift 2
  mkdir -p "$out/obj-$flavour"
  local objs=() todo=()
  for f in "${sources[@]}"; do
    local rel=${f#"$root/"}
    local o="$out/obj-$flavour/${rel//\//_}.o"
    objs+=("$o")
    if [ ! -f "$o" ] || [ "$f" -nt "$o" ] || [ -n "$(find "$root" -name '*.h' -newer "$o" \
      -not -path '*/build*' -print -quit)" ]; then
      todo+=("$f|$o")
    fi
  done
  if [ ${#todo[@]} -gt 0 ]; then
    printf '%s\n' "${todo[@]}" | xargs -P "$jobs" -I{} bash -c '
      src=${1%%|*}; obj=${1##*|}; shift
      "$0" "$@" -c "$src" -o "$obj"' "$cxx" {} "$@"
  fi
  rm -f "$lib"
  ar rcs "$lib" "${objs[@]}"
}
build_lib fuzz "$out/libvantra_fuzz.a" "${lib_flags[@]}"
build_lib plain "$out/libvantra_plain.a" "${plain_flags[@]}"

# One program per fuzz/fuzz_*.cpp, and the soak (no fuzzer main there).
pids=()
for f in "$root"/fuzz/fuzz_*.cpp; do
  name=$(basename "$f" .cpp)
  "$cxx" "${common[@]}" -fsanitize=fuzzer,address,undefined "$f" "$out/libvantra_fuzz.a" \
    -ltelnet -o "$out/$name" &
  pids+=($!)
done
if [ -f "$root/fuzz/soak.cpp" ]; then
  "$cxx" "${plain_flags[@]}" "$root/fuzz/soak.cpp" "$out/libvantra_plain.a" -ltelnet \
    -o "$out/soak" &
  pids+=($!)
  "$cxx" "${common[@]}" -fsanitize=address,undefined -fsanitize=fuzzer-no-link \
    "$root/fuzz/soak.cpp" "$out/libvantra_fuzz.a" -ltelnet -o "$out/soak_asan" &
  pids+=($!)
fi
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
