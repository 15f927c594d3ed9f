#!/usr/bin/env bash
# A hang-up from the BBS while the sysop's shell (F8) runs on the door's
# terminal: the first SIGHUP leaves the sysop's shell alone, says so on the
# terminal, and the session ends as a hang-up (status 2, the drop file
# written back) once the shell is left; a second one does not wait for the
# shell: it is hung up as a terminal's shell is, and the session ends at
# once, the same way.
# Usage: bash shell_hangup.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
need socat
remote_examples

start_door() {
  rm -f "$work/rc"
  touch -d '2000-01-01 00:00' "$work/examples/DOOR.SYS"
  local port
  port=$(free_port)
  tm new-session -d -s door -x 80 -y 25 \
    "cd '$work' && SHELL=/bin/sh VANTRA_LINE=listen:$port '$build/vxdemo' examples/door.cfg; echo \$? >'$work/rc'; exec sleep 60"
  # A caller who stays on the line and says nothing.
  (sleep 60 | socat - TCP:127.0.0.1:"$port",retry=100,interval=0.1 >/dev/null 2>&1) &
  caller=$!
  wait_for 'F10-Chat' 20 || fail "the status line never appeared"
  door_pid=$(pgrep -P "$(tm display -p -t door '#{pane_pid}')" vxdemo) || fail "no vxdemo process"
  tm send-keys -t door F8
  wait_for 'Type exit' || fail "F8 opened no shell"
}
on_cleanup() { kill "$caller" 2>/dev/null || true; }

written_back() { [[ "$(stat -c %Y "$work/examples/DOOR.SYS")" -gt 946684800 ]]; }

# The first hang-up waits for the sysop's shell.
start_door
kill -HUP "$door_pid"
wait_for 'hung up' 5 || fail "the sysop was not told of the hang-up"
tm send-keys -t door 'echo STILL-$((6*7))' Enter
wait_for 'STILL-42' || fail "the sysop's shell did not carry on after the hang-up"
kill -0 "$door_pid" 2>/dev/null || fail "the door ended under the sysop's shell"
tm send-keys -t door 'exit' Enter
wait_exit
[[ -s "$work/rc" && $(cat "$work/rc") == 2 ]] || fail "exit status $(cat "$work/rc" 2>/dev/null), expected 2"
written_back || fail "the drop file was not written back"
[[ $(tm display -p -t door '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
tm_stop
kill "$caller" 2>/dev/null || true

# A second one ends it at once, shell and all.
start_door
kill -HUP "$door_pid"
wait_for 'hung up' 5 || fail "the sysop was not told of the hang-up"
kill -TERM "$door_pid"
wait_exit
[[ -s "$work/rc" && $(cat "$work/rc") == 2 ]] || fail "after a second signal: exit status $(cat "$work/rc" 2>/dev/null), expected 2"
written_back || fail "the drop file was not written back after a second signal"
echo "PASS: shell_hangup"
