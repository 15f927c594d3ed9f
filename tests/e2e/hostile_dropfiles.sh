#!/usr/bin/env bash
# Drop files the BBS's user tampers with, on the real vxdemo: a FIFO as
# DOOR.SYS ends the door at once with a message (no wait in open(), no
# wait for a hang-up); a DOOR.SYS swapped mid-session for a link to another
# file is not written through when the caller hangs up: the other file
# keeps its bytes, the link stays a link and the console says why.
# Usage: bash hostile_dropfiles.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
need socat setsid timeout
panes=(caller)
on_cleanup() { [[ -s "$work/door.pid" ]] && kill -9 "$(cat "$work/door.pid")" 2>/dev/null || true; }
on_fail() {
  echo "--- door's stderr:"
  cat "$work/door.err" 2>/dev/null || true
}

remote_examples

# A FIFO nobody writes to.
mv "$work/examples/DOOR.SYS" "$work/DOOR.SYS.kept"
mkfifo "$work/examples/DOOR.SYS"
rc=0
(cd "$work" && timeout -k 2 "$patience" "$build/vxdemo" examples/door.cfg </dev/null >"$work/fifo.out" 2>&1) || rc=$?
[[ $rc != 124 && $rc != 137 ]] || fail "a FIFO as DOOR.SYS held the door (a hang-up signal did not end it)"
[[ $rc == 1 ]] || fail "a FIFO as DOOR.SYS ended the door with $rc, not 1"
grep -q 'DOOR.SYS: not a regular file (a FIFO)' "$work/fifo.out" ||
  { cat "$work/fifo.out"; fail "no message names the FIFO"; }
rm "$work/examples/DOOR.SYS"
mv "$work/DOOR.SYS.kept" "$work/examples/DOOR.SYS"

# A caller on a TCP port, then the swap.
port=$(free_port)
(
  cd "$work"
  VANTRA_COM1="listen:$port" setsid "$build/vxdemo" examples/door.cfg \
    </dev/null >/dev/null 2>"$work/door.err" &
  echo $! >"$work/door.pid"
  wait $! && echo 0 >"$work/rc" || echo $? >"$work/rc"
) &
eventually "$patience" files_ready "$work/door.pid" || fail "the door did not start"
tm new-session -d -s caller -x 80 -y 25 \
  "socat -,raw,echo=0 TCP:127.0.0.1:$port,retry=50,interval=0.1; exec sleep 60"
wait_in caller 'General Info' || fail "the caller never saw the menu"

printf 'root-owned contents\n' >"$work/victim"
chmod 0644 "$work/victim"
rm "$work/examples/DOOR.SYS"
ln -s "$work/victim" "$work/examples/DOOR.SYS"
tm kill-session -t caller  # the caller hangs up
wait_exit
[[ -s "$work/rc" ]] || fail "the door did not end when the caller hung up"
[[ $(cat "$work/victim") == 'root-owned contents' ]] || fail "the write-back went through the link"
[[ -L "$work/examples/DOOR.SYS" ]] || fail "the link was replaced"
grep -q 'cannot write back .*DOOR.SYS' "$work/door.err" || fail "the console does not say the write-back was refused"
[[ -z $(find "$work/examples" -name 'DOOR.SYS.new-*') ]] || fail "a temporary was left behind"
echo "ok"
