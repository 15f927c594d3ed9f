#!/usr/bin/env bash
# The sysop's console in a locale that is not UTF-8: the door says once on
# its last row that it draws ASCII stand-ins, and the notice goes after its
# six seconds while the door sits waiting at the menu (no key pressed), the
# status line back in its place.
# Usage: bash console_ascii_notice.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
notice='Not a UTF-8 locale'

tm new-session -d -s door -x 80 -y 25 \
  "cd '$src' && LANG=C LC_ALL=C '$build/vxdemo' examples/door.cfg LOCAL; echo \$? >'$work/rc'; exec sleep 60"
wait_for 'Exit VX Demo' || fail "the menu never appeared"
screen door | grep -q "$notice" || fail "no notice on a LANG=C console"
sleep 7.5
screen door | grep -q "$notice" && fail "the notice is still there after its six seconds"
screen door | sed -n 25p | grep -q '[^ ]' || fail "row 25 was not drawn back"
tm send-keys -t door Escape
wait_exit
echo "PASS: console_ascii_notice"
