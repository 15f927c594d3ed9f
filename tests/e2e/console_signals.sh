#!/usr/bin/env bash
# Every way out puts the sysop's terminal back: SIGTERM from the BBS ends
# the session through its normal end (as a lost carrier would), a crash
# signal still restores the terminal before the program dies, and a
# terminal smaller than 80x25 shows what fits and says so on its last row.
# Usage: bash console_signals.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"

start_door() {  # $1 $2: pane size
  rm -f "$work"/{before,after,rc}
  tm new-session -d -s door -x "$1" -y "$2" \
    "cd '$src' && stty -g >'$work/before' && '$build/vxdemo' examples/door.cfg LOCAL; echo \$? >'$work/rc'; stty -g >'$work/after'; echo '[door ended]'; exec sleep 60"
  # The whole screen: the status line, or on a small terminal the notice.
  if (( $1 >= 80 && $2 >= 25 )); then
    wait_for 'F10-Chat' || fail "the door's screen never appeared"
  else
    wait_for "$1x$2.*80x25" || fail "the door's screen never appeared"
  fi
  door_pid=$(pgrep -P "$(tm display -p -t door '#{pane_pid}')" vxdemo) || fail "no vxdemo process"
}

# $1: expected exit status
expect_restored() {
  wait_exit "$work/after"
  [[ -s "$work/rc" ]] || fail "the program did not end"
  [[ $(cat "$work/rc") == "$1" ]] || fail "exit status $(cat "$work/rc"), expected $1"
  cmp -s "$work/before" "$work/after" || fail "terminal settings were not put back"
  # The shell's line after the door: tmux has taken in all the door wrote.
  wait_for '\[door ended\]' || fail "the shell did not go on after the door"
  [[ $(tm display -p -t door '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
  [[ $(tm display -p -t door '#{cursor_flag}') == 1 ]] || fail "the cursor is hidden"
  tm_stop
}

start_door 80 25
kill -TERM "$door_pid"
expect_restored 2  # a hang-up signal ends as a lost caller

start_door 80 25
kill -SEGV "$door_pid"
expect_restored 139

start_door 60 20
wait_row door 20 '60x20.*80x25' || fail "row 20 of a 60x20 terminal: '$(screen | sed -n 20p)'"
top_shown() { screen | sed -n 1,19p | grep -q 'VANTRA'; }
eventually "$patience" top_shown || fail "the top of the screen is not shown"
tm resize-window -t door -x 80 -y 25
wait_for 'F10-Chat' || fail "growing to 80x25 did not show the whole screen"
wait_gone door '80x25' || fail "the notice stayed after growing to 80x25"
kill -HUP "$door_pid"
expect_restored 2
echo "PASS: console_signals"
