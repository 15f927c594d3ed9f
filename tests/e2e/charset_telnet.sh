#!/usr/bin/env bash
# A caller's character set over telnet. The caller is a small client that
# plays a terminal: it answers the door's cursor-position requests as a
# UTF-8 terminal (the probe character moves one column) or as a CP437 one
# (two columns), and keeps what the door sent. With VANTRA_CHARSET=utf8 and
# with auto and a UTF-8 answer the title screen's frames arrive as UTF-8
# (U+250C as E2 94 8C) and every byte outside escape sequences is UTF-8;
# with auto and a CP437 answer they arrive as CP437 bytes. Then telnet in a
# tmux pane of a UTF-8 locale, a real terminal, is told apart and shows the
# frames as the sysop's console does, and the emulation probe leaves
# nothing on it.
# Usage: bash charset_telnet.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
need python3

remote_examples

# Each door on a port of its own: the one before may still hold its port
# while it ends.
start_door() {  # $1: VANTRA_CHARSET
  tm kill-session -t door 2>/dev/null || true
  rm -f "$work/rc"
  port=$(free_port)
  tm new-session -d -s door -x 80 -y 25 \
    "cd '$work' && VANTRA_CHARSET=$1 VANTRA_COM1=listen:$port '$build/vxdemo' examples/door.cfg; echo \$? >'$work/rc'; exec sleep 60"
  eventually "$patience" listening "$port" || fail "the door does not listen on 127.0.0.1:$port"
}

# Connects, answers cursor reports moving $1 columns per probe character,
# reads until the menu is there (and half a second more) and says what the
# screen bytes were.
caller() {
  python3 - "$port" "$1" "$patience" <<'PY'
import re, socket, sys, time
port, step, patience = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
s = socket.create_connection(("127.0.0.1", port))
s.settimeout(0.1)
got, col, reports, menu = b"", 5, 0, False
end = time.time() + patience
while time.time() < end:
    try:
        chunk = s.recv(65536)
    except socket.timeout:
        continue
    if not chunk:
        break
    got += chunk
    if not menu and b"Exit VX Demo" in got:
        menu, end = True, time.time() + 0.5
    # Answer each request: the second one after the probe's character.
    while got.count(b"\x1b[6n") > reports:
        if reports % 2 == 1:
            col += step
        s.sendall(b"\x1b[3;%dR" % col)
        reports += 1
s.sendall(b"\x1b")  # ESC leaves the menu: the door ends
time.sleep(0.3)
s.close()
data = re.sub(rb"\xff[\xfb-\xfe].|\xff\xfa.*?\xff\xf0", b"", got, flags=re.S)
text = re.sub(rb"\x1b\[[0-9;?]*[@-~]", b"", data)
try:
    text.decode("utf-8")
    utf8 = True
except UnicodeDecodeError:
    utf8 = False
print("utf8" if utf8 else "not-utf8",
      "frame-utf8" if "\u250c".encode() in text else "",
      "frame-cp437" if b"\xda" in text else "",
      "probe" if b"\x1b[s\x1b[6n\xc3\xa9\x1b[6n" in got else "")
PY
}

check() {  # $1 setting, $2 step, $3 what must be said
  start_door "$1"
  local said
  said=$(caller "$2")
  for word in $3; do
    [[ " $said " == *" $word "* ]] || fail "VANTRA_CHARSET=$1, terminal moving $2: got '$said', wanted $word"
  done
  wait_exit
}

check utf8 1 "utf8 frame-utf8"
check auto 1 "utf8 frame-utf8 probe"
check auto 2 "not-utf8 frame-cp437 probe"

# A real terminal: telnet in a tmux pane of a UTF-8 locale is found to be
# UTF-8 and shows the frames as the sysop's console does.
if command -v telnet >/dev/null; then
  start_door auto
  tm new-session -d -s caller -x 80 -y 25 \
    "LANG=C.UTF-8 LC_ALL=C.UTF-8 telnet 127.0.0.1 $port; exec sleep 60"
  wait_in caller 'General Info' || fail "the telnet caller never saw the menu"
  wait_for 'General Info' || fail "the sysop does not see the menu"
  # Both screens may still be on their way; the same rows must come within
  # the wait.
  same_rows() { diff <(screen caller | sed -n '1,23p') <(screen door | sed -n '1,23p') >/dev/null; }
  eventually "$patience" same_rows || {
    diff <(screen caller | sed -n '1,23p') <(screen door | sed -n '1,23p') | head -10
    fail "the UTF-8 telnet caller's screen is not the sysop's"
  }
  screen caller | grep -q "┌" || fail "the telnet caller has no frame glyphs"
  # The emulation probe (the menu's last item but one): the terminal draws
  # its ^Y, blank and byte 20 as three characters and is told ANSI; what
  # they drew does not stay on its top row.
  tm send-keys -t caller 1
  sleep 0.5
  tm send-keys -t caller 8
  sleep 0.5
  tm send-keys -t caller Enter
  wait_in caller 'Press any key' || fail "the detection screen never came"
  tm send-keys -t caller x
  wait_in caller 'detected is ANSI' || fail "the UTF-8 telnet caller was not told ANSI"
  [[ -z $(screen caller | sed -n 1p | tr -d ' ') ]] ||
    fail "the probe left '$(screen caller | sed -n 1p)' on the caller's top row"
  tm send-keys -t caller Enter
  wait_in caller 'Exit VX Demo' || fail "no menu after the detection"
  tm send-keys -t caller Escape
  wait_exit
fi
echo "PASS: charset_telnet"
