#!/usr/bin/env bash
# A telnet caller whose window is wider and taller than the door's 80x25
# screen (120x40, told by NAWS): the dialog box demo's frames, whose right
# sides end in column 80, look on the caller's screen as on the sysop's,
# and nothing is drawn past column 80. A door that took the caller's
# cursor to have wrapped at column 80 as its own had drew each next row on
# from column 81.
# Usage: bash wide_window.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
panes=(caller door)
need python3
command -v telnet >/dev/null || { echo "skip: telnet is not installed"; exit 0; }

remote_examples
port=$(free_port)
tm new-session -d -s door -x 80 -y 25 \
  "cd '$work' && VANTRA_COM1=listen:$port '$build/vxdemo' examples/door.cfg; echo \$? >'$work/rc'; exec sleep 60"
eventually "$patience" listening "$port" || fail "the door does not listen on 127.0.0.1:$port"
tm new-session -d -s caller -x 120 -y 40 \
  "LANG=C.UTF-8 LC_ALL=C.UTF-8 telnet 127.0.0.1 $port; exec sleep 60"

# Rows 1 to 23 (the status line is the sysop's): the caller's first 80
# columns are the sysop's screen and the rest of the row is blank.
same_screens() {
  python3 - "$(screen caller)" "$(screen door)" <<'PY'
import sys
caller, door = sys.argv[1].split("\n"), sys.argv[2].split("\n")
caller += [""] * (23 - len(caller))
door += [""] * (23 - len(door))
for r in range(23):
    if caller[r][:80].rstrip() != door[r].rstrip() or caller[r][80:].strip():
        sys.exit(1)
PY
}
look() {  # $1: what the screen is
  eventually "$patience" same_screens || {
    diff <(screen caller | sed -n '1,23p') <(screen door | sed -n '1,23p') | head -12
    fail "$1: the 120-column caller's screen is not the sysop's"
  }
}

wait_in caller 'Exit VX Demo' || fail "the caller never saw the menu"
look "the menu"
tm send-keys -t caller 2
sleep 0.5
tm send-keys -t caller Enter
wait_in caller 'Here is a mini dialog box' || fail "the dialog box demo never came"
look "the dialog box demo"
tm send-keys -t caller Enter
wait_in caller 'Press a key to continue' || fail "the choice was not answered"
tm send-keys -t caller x
wait_in caller 'fifty' || fail "the second dialog box never came"
look "the second dialog box"
# The caller hangs up; the door ends.
tm send-keys -t caller C-]
wait_in caller 'telnet>' || fail "telnet's escape gave no prompt"
tm send-keys -t caller 'quit' Enter
wait_exit
[[ -s $work/rc ]] || fail "the door did not end when the caller hung up"
echo "PASS: wide_window"
