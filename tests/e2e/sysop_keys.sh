#!/usr/bin/env bash
# The sysop's keys on the real console: Ctrl+Down takes a minute off the
# time left on the status line, F8 opens the sysop's shell on the terminal
# and "exit" brings the door's screen back, F8 with a shell that cannot be
# started says so and the door carries on, F7 ends the program.
# Usage: bash sysop_keys.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"

start_door() {  # $1: the SHELL the door is started with
  tm new-session -d -s door -x 80 -y 25 \
    "cd '$src' && SHELL='$1' '$build/vxdemo' examples/door.cfg LOCAL; echo \$? >'$work/rc'; exec sleep 60"
  wait_for 'F10-Chat' || fail "the status line never appeared"
}

start_door /bin/sh
tm send-keys -t door C-Down
wait_for 'TL:\[998\]' || fail "Ctrl+Down did not lower the time left"
tm send-keys -t door C-Up C-Up
wait_for 'TL:\[999\]' || fail "Ctrl+Up did not raise the time left"

tm send-keys -t door F8
wait_for 'Type exit' || fail "F8 opened no shell"
wait_flag door '#{alternate_on}' 0 || fail "the shell runs on the door's alternate screen"
tm send-keys -t door 'echo SHELL-OK-$((6*7))' Enter
wait_for 'SHELL-OK-42' || fail "the shell does not take commands"
tm send-keys -t door 'exit' Enter
wait_for 'F10-Chat' || fail "leaving the shell did not bring the door back"
wait_flag door '#{alternate_on}' 1 || fail "the door came back off the alternate screen"
wait_for 'Dialog Box Demo' || fail "the menu was not redrawn"
tm capture-pane -p -t door | grep -q 'SHELL-OK' && fail "the shell's output stayed on the door's screen"

tm send-keys -t door F7
wait_exit
[[ -s "$work/rc" && $(cat "$work/rc") == 0 ]] || fail "F7 did not end the program"
tm_stop

rm -f "$work/rc"
start_door /nonexistent/shell
tm send-keys -t door F8
wait_for 'cannot start the shell /nonexistent/shell' || fail "a shell that cannot start went unreported"
wait_for 'F10-Chat' || fail "the door did not carry on after the failed shell"
tm send-keys -t door C-Down
wait_for 'TL:\[998\]' || fail "keys do not work after the failed shell"
tm send-keys -t door F7
wait_exit
[[ -s "$work/rc" ]] || fail "F7 did not end the program"
echo "PASS: sysop_keys"
