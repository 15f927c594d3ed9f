#!/usr/bin/env bash
# Installs VANTRA into a temporary prefix the way a sysop or a door author
# would, then checks the installed copy: the example doors in examples/door
# and examples/guess are configured against it with find_package(vantra),
# built and their tests run; they and a program built with pkg-config link
# with pkg-config's flags alone; a door on vantra/door.h built with
# pkg-config is called headless over telnet (whole keys, formatted output,
# a hang-up that unwinds it and writes the drop file back); vxdemo finds its art where it
# was installed; the sound helper is installed where the library looks for it; the manual
# pages (vxdemo, vxview, vxsysop, vxsound) render. Exits non-zero on any failure.
#
#   scripts/install_check.sh [work-dir]   (default: a fresh temporary dir,
#                                          removed afterwards)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
scripts/deps.sh --tests
for tool in pkg-config man tmux g++ cmake; do
  command -v "$tool" >/dev/null || { echo "install_check: $tool is needed" >&2; exit 1; }
done

if [ $# -ge 1 ]; then
  work=$1
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/vantra-install-XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
prefix=$work/prefix
fail() { echo "install_check: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "build and install into $prefix"
cmake -S "$root" -B "$work/build" -DVANTRA_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/build" -j"$jobs" --target vantra vxdemo vxview vxsysop vxsound >/dev/null
cmake --install "$work/build" >/dev/null

step "installed files"
for f in lib/libvantra.a include/vantra/vantra/vantra.h include/vantra/vantra/testing.h \
         include/vantra/vantra/door.h include/vantra/vantra/door_testing.h \
         include/vantra/platform/scripted.h include/vantra/platform/system/posix.h \
         lib/cmake/vantra/vantraConfig.cmake lib/cmake/vantra/vantraConfigVersion.cmake \
         lib/cmake/vantra/vantraTargets.cmake lib/pkgconfig/vantra.pc \
         bin/vxdemo bin/vxview bin/vxsysop bin/vxsound share/vantra/GENINFO.ANS share/vantra/GENINFO.AVT \
         share/man/man1/vxdemo.1 share/man/man1/vxview.1 share/man/man1/vxsysop.1 share/man/man1/vxsound.1 \
         share/doc/vantra/reference.md share/doc/vantra/bbs-setup.md \
         share/doc/vantra/examples/door.cfg share/doc/vantra/examples/DOOR.SYS \
         share/doc/vantra/examples/door32.cfg share/doc/vantra/examples/door32.sys; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
# Every "..." include of an installed header resolves inside include/vantra.
inc=$prefix/include/vantra
while IFS= read -r header; do
  while IFS= read -r name; do
    [ -f "$inc/$name" ] || fail "${header#"$inc"/} includes $name, which is not installed"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$header")
done < <(find "$inc" -name '*.h')
# The source tree's headers are not what the door builds against below.
grep -rqs "$root" "$prefix/lib/cmake/vantra" && fail "the CMake package refers to the source tree"

step "example doors: find_package(vantra), build, tests"
for door in door guess; do
  cmake -S "$root/examples/$door" -B "$work/$door" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$work/door-prefix" -DCMAKE_CXX_FLAGS=-Werror >/dev/null
  cmake --build "$work/$door" -j"$jobs" >/dev/null
  (cd "$work/$door" && ctest --output-on-failure -j"$jobs") || fail "the example $door's tests failed"
  cmake --install "$work/$door" >/dev/null
done
[ -x "$work/door-prefix/bin/wall" ] || fail "the example wall door did not install"
[ -x "$work/door-prefix/bin/guess" ] || fail "the example guess door did not install"

step "pkg-config"
pc="env PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config"
$pc --exists vantra || fail "pkg-config does not know vantra"
cat > "$work/pc_door.cpp" <<'CPP'
#include "vantra/testing.h"
int main() {
  vantra::ScriptedPlatform sp;
  vantra::InstallPlatform(&sp);
  vantra::SetCommandLine("");
  try {
    vantra::InitDoor();  // no configuration: prints the message and ends
  } catch (const vantra::ProgramEnded& e) {
    return sp.ConsoleLines().empty() || sp.ConsoleLines()[0] != "No config file specified..." ||
           e.status != 1;
  }
  return 1;
}
CPP
# shellcheck disable=SC2046
g++ -std=c++20 $($pc --cflags vantra) "$work/pc_door.cpp" -o "$work/pc_door" \
  $($pc --libs vantra) || fail "a door does not link with pkg-config's flags"
"$work/pc_door" || fail "the pkg-config door did not run as expected"
# The example doors with pkg-config's flags alone.
for door in door guess; do
  # shellcheck disable=SC2046
  g++ -std=c++20 -Werror $($pc --cflags vantra) -I"$root/examples/$door/src" \
    "$root/examples/$door"/src/*.cpp -o "$work/pc_$door" $($pc --libs vantra) ||
    fail "the example $door does not build with pkg-config"
done

step "a door on vantra/door.h over telnet, headless"
# Built with pkg-config; the caller is a socket client sending exact
# bytes, the door has no terminal (setsid, standard I/O on /dev/null).
cat > "$work/pc_keys.cpp" <<'CPP'
#include <fstream>
#include "vantra/door.h"
struct Marker {  // a destructor the end must run
  std::string path;
  ~Marker() { std::ofstream(path) << "unwound\n"; }
};
int main(int argc, char** argv) {
  return vantra::RunDoor(argc, argv, [](vantra::Door& door) {
    Marker marker{door.Args().at(0)};
    door.Print("ready {}\r\n", 42);
    for (;;) door.Print("key {}\r\n", door.ReadKey().Describe());
  });
}
CPP
# shellcheck disable=SC2046
g++ -std=c++20 -Werror $($pc --cflags vantra) "$work/pc_keys.cpp" -o "$work/pc_keys" \
  $($pc --libs vantra) || fail "a vantra/door.h door does not build with pkg-config"
mkdir -p "$work/keys"
cp -r "$root/examples" "$work/keys/examples"
sed -i '1s/^COM0:/COM1:/' "$work/keys/examples/DOOR.SYS"
touch -d '2000-01-01 00:00' "$work/keys/examples/DOOR.SYS"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
(cd "$work/keys" && exec env VANTRA_COM1="listen:$port" VANTRA_AUDIO=off setsid "$work/pc_keys" \
  examples/door.cfg "$work/keys/unwound" </dev/null >/dev/null 2>"$work/keys/door.err") &
door_pid=$!
cat > "$work/keys/caller.py" <<'PY'
import re, socket, sys, time
port, door_pid = int(sys.argv[1]), int(sys.argv[2])
for _ in range(100):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit("the door never listened")
s.settimeout(0.2)
seen = b""
def read_for(seconds, until=None):
    global seen
    end = time.time() + seconds
    while time.time() < end:
        try:
            data = s.recv(4096)
        except socket.timeout:
            data = b""
        seen += data
        text = re.sub(rb"\xff[\xfb-\xfe].|\xff.", b"", seen)
        if until and until in text:
            return text
    return re.sub(rb"\xff[\xfb-\xfe].|\xff.", b"", seen)
if b"ready 42" not in read_for(10, b"ready 42"):
    sys.exit("no \"ready 42\": %r" % seen[-200:])
for keys in (b"\x1b[A", b"\x1bOB", b"\x7f", b"\x08", b"\r"):
    s.sendall(keys)
    time.sleep(0.3)
text = read_for(5, b"key Enter")
got = re.findall(rb"key ([A-Za-z]+)", text)
want = [b"Up", b"Down", b"Backspace", b"Backspace", b"Enter"]
if got != want:
    sys.exit("keys %r, expected %r" % (got, want))
import os, signal
os.kill(door_pid, signal.SIGHUP)
read_for(2)
PY
python3 "$work/keys/caller.py" "$port" "$door_pid" || { kill "$door_pid" 2>/dev/null; fail "the telnet caller's check failed"; }
rc=0
wait "$door_pid" || rc=$?
[ "$rc" -ne 0 ] || fail "the door ended by SIGHUP with status 0"
[ -s "$work/keys/unwound" ] || fail "the hang-up did not run the door's destructors"
[ "$(stat -c %Y "$work/keys/examples/DOOR.SYS")" -gt 946684800 ] ||
  fail "the hang-up did not write the drop file back"
grep -q '^COM1:' "$work/keys/examples/DOOR.SYS" || fail "the drop file written back lost its port"

step "vxdemo finds its installed art"
# Run from a folder without GENINFO.*, as a local session on a pseudo-terminal,
# and choose 1. General Info; the screen must show the art.
mkdir -p "$work/run"
cp "$root/examples/door.cfg" "$work/run/"
sock=$work/tmux.sock
session=vxcheck
tmux -S "$sock" new-session -d -s "$session" -x 80 -y 25 \
  "cd '$work/run' && VANTRA_AUDIO=off '$prefix/bin/vxdemo' door.cfg LOCAL; sleep 30"
seen=""
for _ in $(seq 1 50); do
  screen=$(tmux -S "$sock" capture-pane -p -t "$session" 2>/dev/null || true)
  if grep -q "General Info" <<<"$screen"; then seen=menu; break; fi
  sleep 0.2
done
[ "$seen" = menu ] || { tmux -S "$sock" kill-server 2>/dev/null; fail "vxdemo's menu did not appear"; }
tmux -S "$sock" send-keys -t "$session" Enter
shown=""
for _ in $(seq 1 50); do
  screen=$(tmux -S "$sock" capture-pane -p -t "$session" 2>/dev/null || true)
  if grep -q "to continue" <<<"$screen"; then shown=$screen; break; fi
  sleep 0.2
done
tmux -S "$sock" kill-server 2>/dev/null || true
[ -n "$shown" ] || fail "the general information screen did not appear"
# GENINFO's own text: its first words come from the art, not from the menu.
art_words=$("$prefix/bin/vxview" --dump "$prefix/share/vantra/GENINFO.ANS" | sed -n 1,25p |
  grep -o '[A-Za-z][A-Za-z][A-Za-z][A-Za-z]*' | sed -n 1,3p | tr '\n' ' ')
[ -n "$art_words" ] || fail "vxview shows no text in GENINFO.ANS"
for w in $art_words; do
  grep -q "$w" <<<"$shown" || fail "vxdemo did not show its installed art (no \"$w\")"
done

step "the sound helper where a door looks for it"
# A door not installed beside vxsound finds it by the path the library was
# built with; run by hand, the helper says what it is and does nothing.
grep -qaF "$prefix/bin/vxsound" "$prefix/lib/libvantra.a" ||
  fail "libvantra.a does not look for the helper at $prefix/bin/vxsound"
out=$("$prefix/bin/vxsound" 2>&1 </dev/null) && fail "vxsound run by hand succeeded"
grep -q "doors start it" <<<"$out" || fail "vxsound run by hand said: $out"

step "manual pages"
for page in vxdemo vxview vxsysop vxsound; do
  out=$(MANWIDTH=80 man -P cat -M "$prefix/share/man" "$page" 2>&1) ||
    fail "man $page failed: $out"
  grep -q "^NAME" <<<"$out" || fail "man $page did not render: $out"
  grep -q "$page" <<<"$out" || fail "man $page shows another page"
done
# vxdemo(1) and --help name the installed setup document by its path.
MANWIDTH=200 man -P cat -M "$prefix/share/man" vxdemo | grep -qF "$prefix/share/doc/vantra/bbs-setup.md" ||
  fail "vxdemo(1) does not name the installed bbs-setup.md"
"$prefix/bin/vxdemo" --help | grep -qF "$prefix/share/doc/vantra/bbs-setup.md" ||
  fail "vxdemo --help does not name the installed bbs-setup.md"

echo "install_check: all good"
