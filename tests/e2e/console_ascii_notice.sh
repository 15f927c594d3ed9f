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
wait_for "$notice" || fail "no notice on a LANG=C console"
wait_for 'Exit VX Demo' || fail "the menu never appeared"
# No key is pressed: the door's idle wait alone must take the notice away.
# A loaded machine may be late with it, so the wait is generous; a notice
# that waits for a key stays for ever.
wait_gone door "$notice" || fail "the notice is still there after its six seconds"
wait_row door 25 '[^ ]' || fail "row 25 was not drawn back"
tm send-keys -t door Escape
wait_exit
echo "PASS: console_ascii_notice"
