#!/usr/bin/env bash
# A caller over telnet: vxdemo with a DOOR.SYS that says remote COM1 and
# VANTRA_COM1=listen:PORT waits on the loopback port; a telnet client (or
# socat) in a tmux pane is the caller and must see the title screen and the
# menu; when the caller closes the connection the door ends within two
# seconds and writes the drop file back. The sysop's console is a second
# pane. The example files are copied first, so the repository's stay as
# they are.
# Usage: bash telnet_session.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
panes=(caller door)
if command -v telnet >/dev/null; then
  client="telnet 127.0.0.1"
elif command -v socat >/dev/null; then
  client="socat -,raw,echo=0 TCP:127.0.0.1:"
else
  echo "skip: neither telnet nor socat is installed"
  exit 0
fi

remote_examples
grep -q '^COM1:' "$work/examples/DOOR.SYS" || fail "could not make the drop file remote"
touch -d '2000-01-01 00:00' "$work/examples/DOOR.SYS"

# Starts the door on a fresh copy of the drop file and a port of its own,
# then the caller.
start_session() {
  tm kill-session -t door 2>/dev/null || true
  tm kill-session -t caller 2>/dev/null || true
  rm -f "$work/rc"
  port=$(free_port)
  touch -d '2000-01-01 00:00' "$work/examples/DOOR.SYS"
  tm new-session -d -s door -x 80 -y 25 \
    "cd '$work' && VANTRA_COM1=listen:$port '$build/vxdemo' examples/door.cfg; echo \$? >'$work/rc'; exec sleep 60"
  up() { listening "$port" || [[ -s "$work/rc" ]]; }
  eventually "$patience" up || true
  [[ -s "$work/rc" ]] && fail "the door ended before a caller came"
  listening "$port" || fail "the door does not listen on 127.0.0.1:$port"
  if [[ "$client" == socat* ]]; then
    tm new-session -d -s caller -x 80 -y 25 "$client$port; echo '[client ended]'; exec sleep 60"
  else
    tm new-session -d -s caller -x 80 -y 25 "$client $port; echo '[client ended]'; exec sleep 60"
  fi
}
written_back() {
  [[ $(stat -c %Y "$work/examples/DOOR.SYS") -gt 946684800 ]] || fail "the drop file was not written back"
  grep -q '^COM1:' "$work/examples/DOOR.SYS" || fail "the drop file written back lost its port"
}

# The caller sees the title and the menu, then closes the connection: the
# door notices the lost carrier and ends at once. Alone it takes a few
# milliseconds; the bound of 5 s holds on a loaded machine and still fails a
# door that only sees the lost carrier at its next minute tick or idle limit.
start_session
wait_in caller 'VANTRA(TM) Demo v1.0' || fail "the caller never saw the title"
wait_in caller 'General Info' || fail "the caller never saw the menu"
wait_in door 'General Info' || fail "the sysop does not see the caller's screen"
if [[ "$client" == socat* ]]; then
  started=$(date +%s%N)
  tm kill-session -t caller  # socat in raw mode passes ^C on; its end hangs up
else
  tm send-keys -t caller C-]
  wait_in caller 'telnet>' || fail "telnet's escape gave no prompt"
  started=$(date +%s%N)
  tm send-keys -t caller 'quit' Enter
fi
eventually 5 files_ready "$work/rc" || fail "the door did not end within 5 s of the hang-up"
ended=$(( ($(date +%s%N) - started) / 1000000 ))
written_back

# The caller picks "10. Exit VX Demo" ([1] = bottom, ENTER): the keys come
# through telnet, the door ends by itself and closes the connection it took.
start_session
wait_in caller 'Exit VX Demo' || fail "the caller never saw the menu (second session)"
tm send-keys -t caller 1
tm send-keys -t caller Enter
eventually "$patience" files_ready "$work/rc" || fail "choosing Exit did not end the door"
[[ $(cat "$work/rc") == 0 ]] || fail "exit status $(cat "$work/rc") after Exit"
wait_in caller '\[client ended\]' || fail "the door did not close the caller's connection"
written_back
echo "PASS: telnet_session (door ended ${ended} ms after the caller hung up)"
