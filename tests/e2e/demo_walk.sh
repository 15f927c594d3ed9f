#!/usr/bin/env bash
# The demonstration door end to end at the sysop's keyboard: vxdemo as a
# local session in an 80x25 tmux pane, every menu entry chosen with the
# keypad digits and ENTER, one screen of each checked, back to the menu
# each time; ESC in the menu ends the door with status 0.
# Usage: bash demo_walk.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
keys() { tm send-keys -t door "$@"; }
expect() { wait_for "$@" || fail "never saw '$1'"; }
menu() { expect '10. Exit VX Demo'; }
# Menu entry n: the bar starts on entry 1, "2" moves it down one line.
choose() {
  local n=$1
  for _ in $(seq $((n - 1))); do keys 2; done
  keys Enter
}

tm new-session -d -s door -x 80 -y 25 \
  "cd '$src' && echo \$\$ >'$work/pid' && '$build/vxdemo' examples/door.cfg LOCAL; echo \$? >'$work/rc'; echo '[door ended]'; exec sleep 60"
menu
expect 'VANTRA(TM) Demo v1.0'
[[ $(screen | sed -n 22p) == *'[ESC]=Exit'* ]] || fail "no key legend on row 22"

# 1. General Info: the shipped art, then the prompt on row 23.
choose 1
expect 'GENERAL  INFO'
expect 'Press \[ENTER\] to continue.'
screen | grep -q 'Scrolling dialog box' || fail "the art is not all there"
keys Enter
menu

# 2. Dialog Box Demo: item 1 of five, then item 50 of fifty.
choose 2
expect 'Here is a mini dialog box'
keys Enter
expect 'Item #1 selected.'
keys x
expect 'Now here is a dialog box'
keys 1 Enter
expect 'Item #50 selected.'
screen | grep -q 'Item #46' || fail "the last page of fifty is not shown"
keys x
menu

# 3. Ansi/Avatar Demo: the picture in ANSI, then in AVATAR.
choose 3
expect 'ANSI/AVATAR Demo'
keys x
expect 'V A N T R A'
keys Enter
expect 'this time in AVATAR'
keys x
expect 'V A N T R A'
expect 'Press \[ENTER\] to continue.'
keys Enter
menu

# 4. Make Window Demo: ten random windows below the text.
choose 4
expect 'MakeWindow Demo'
keys x
expect 'Press \[ENTER\] to continue.'
[[ $(screen | sed -n 10,22p | grep -c '[┌╔]') -ge 1 ]] || fail "no window was drawn"
keys Enter
menu

# 5. Input Demo: the preset field, edited.
choose 5
expect 'INPUT Demo'
expect 'See what I mean?   Yes I do!'
keys BSpace '?' Enter
expect 'Press \[ENTER\] to continue.'
screen | grep -q 'Yes I do?' || fail "the field did not take the edit"
keys Enter
menu

# 6. Save/Restore Demo: four windows, taken away one key at a time.
choose 6
expect 'GET/RESTORE Demo'
keys x
expect 'Press any key to make windows disappear'
keys x x x x
expect 'Press \[ENTER\] to continue.'
[[ -z $(screen | sed -n 9,22p | tr -d ' ') ]] || fail "windows were left behind"
keys Enter
menu

# 7. Color Code Demo.
choose 7
expect 'COLOR CODE Demo'
expect '|wThis is an |Yexample'
expect '   This is an example of a text string with embeded color codes!'
keys Enter
menu

# 8. Play ANSI Music: the sorted list, a title picked by its first letter;
# the tune takes its real time before the prompt comes.
choose 8
expect 'MUSIC Demo'
expect 'Amazing Grace'
[[ $(screen | sed -n 11p) == *'Amazing Grace'* && $(screen | sed -n 15p) == *'Yankee Doodle'* ]] ||
  fail "the song list is not sorted"
keys o
expect 'Press \[ENTER\] to continue.' 60
keys Enter
menu

# 9. ANSI/AVATAR Detect: nobody answers in a local session.
choose 9
expect 'ANSI/AVATAR DETECTION Demo'
keys x
expect 'The TERMINAL detected is NONE'
keys Enter
menu

# ESC in the menu leaves like entry 10.
keys Escape
wait_exit
[[ -s "$work/rc" ]] || fail "ESC did not end the door"
[[ $(cat "$work/rc") == 0 ]] || fail "exit status $(cat "$work/rc")"
expect '\[door ended\]'
pid=$(cat "$work/pid")
# The shell that ran the door is still there (sleeping); the door is not.
pgrep -P "$pid" -x vxdemo >/dev/null && fail "vxdemo is still running"
screen | grep -q '10. Exit VX Demo' && fail "the door's screen stayed behind"
echo "PASS: demo_walk"
