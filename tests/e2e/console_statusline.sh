#!/usr/bin/env bash
# The sysop's console in a real terminal: vxdemo as a local session in an
# 80x25 tmux pane shows the status line on rows 24 and 25 in the
# configured colours (examples/door.cfg: 15,1, white on blue); F7 ends the
# program and the terminal is back exactly as it was (main screen, cursor
# shown, the same stty settings).
# Usage: bash console_statusline.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"

sysop=$(sed -n 2p "$src/examples/door.cfg" | tr -d '\r')
tm new-session -d -s door -x 80 -y 25 \
  "cd '$src' && stty -g >'$work/before' && '$build/vxdemo' examples/door.cfg LOCAL; echo \$? >'$work/rc'; stty -g >'$work/after'; echo '[door ended]'; exec sleep 60"
wait_for 'F10-Chat' || fail "the status line never appeared"
wait_row door 24 'TL:\[' || fail "row 24 never showed the time left"

screen=$(tm capture-pane -p -e -t door)
row24=$(sed -n 24p <<<"$screen")
row25=$(sed -n 25p <<<"$screen")
plain24=$(sed 's/\x1b\[[0-9;]*m//g' <<<"$row24")
plain25=$(sed 's/\x1b\[[0-9;]*m//g' <<<"$row25")
[[ "$plain24" == "$sysop"* ]] || fail "row 24 does not start with the sysop's name: '$plain24'"
[[ "$plain24" == *" TL:[999]   SL:[100]   NN:[1]    BR:[LOCAL]"* ]] || fail "row 24: '$plain24'"
[[ "$plain25" == "N/A"*" [F7-Exit]   [F8-Dos]   [F9-Hangup]   [F10-Chat]"* ]] || fail "row 25: '$plain25'"
# Every colour set on the two rows is bright white (97) or blue background (44).
params=$(grep -o $'\x1b\\[[0-9;]*m' <<<"$row24$row25" | tr -d '\033[m' | tr ';' '\n' | sort -u | tr '\n' ' ')
[[ "$params" == "44 97 " ]] || fail "status line colours are SGR '$params', not white on blue (97, 44)"
[[ $(tm display -p -t door '#{alternate_on}') == 1 ]] || fail "the door is not on the alternate screen"

tm send-keys -t door F7
wait_exit "$work/after"
[[ -s "$work/rc" ]] || fail "F7 did not end the program"
[[ $(cat "$work/rc") == 0 ]] || fail "exit status $(cat "$work/rc")"
wait_for '\[door ended\]' || fail "the shell did not go on after the door"
cmp -s "$work/before" "$work/after" || fail "terminal settings differ: $(cat "$work/before") vs $(cat "$work/after")"
[[ $(tm display -p -t door '#{alternate_on}') == 0 ]] || fail "still on the alternate screen"
[[ $(tm display -p -t door '#{cursor_flag}') == 1 ]] || fail "the cursor is hidden"
tm capture-pane -p -t door | grep -q 'F10-Chat' && fail "the door's screen stayed behind"
echo "PASS: console_statusline"
