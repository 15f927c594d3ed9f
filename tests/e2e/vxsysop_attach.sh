#!/usr/bin/env bash
# A headless door and the sysop's vxsysop: vxdemo started with no terminal
# (setsid, standard I/O on /dev/null) takes its caller on a TCP port
# (socat in a tmux pane) and offers its console on node1.sock. vxsysop
# lists the node, attaches in a second pane and must see the caller's menu
# with the status line; Ctrl+Down lowers the time left; F10 opens the chat
# and the sysop's text reaches the caller (and the caller's the sysop); F8
# runs the shell in vxsysop's pane; a second attach is refused; Ctrl+]
# detaches and a killed vxsysop leaves the door running; a connection from
# another user is refused by its credentials; when the caller leaves, the
# attached vxsysop says the node ended, the terminal is restored and the
# socket is gone.
# Usage: bash vxsysop_attach.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
need socat setsid
panes=(caller sysop)
on_cleanup() { [[ -s "$work/door.pid" ]] && kill -9 "$(cat "$work/door.pid")" 2>/dev/null || true; }
on_fail() {
  echo "--- door's stderr:"
  cat "$work/door.err" 2>/dev/null || true
}

console="$work/console"
sock="$console/node1.sock"
export VANTRA_CONSOLE_DIR="$console"
door_running() { [[ ! -s "$work/rc" ]] && kill -0 "$(cat "$work/door.pid")" 2>/dev/null; }
time_left() { screen sysop | sed -n 's/.*TL:\[\([0-9]*\)\].*/\1/p' | head -1; }
# A fresh vxsysop pane attached to node 1. Right after a vxsysop detached
# or was killed the door may not have seen that one go yet and refuses the
# new one as a second sysop, and a loaded machine may hold the door past
# vxsysop's 2 s for an answer; it is asked again then (a door that never
# lets the old one go, or never answers, still fails here).
not_now='another sysop is attached\|the door does not answer'
attached_or_refused() { shows sysop 'F10-Chat' || shows sysop "$not_now"; }
attach() {
  local end=$(( $(date +%s) + patience ))
  while :; do
    tm kill-session -t sysop 2>/dev/null || true
    tm new-session -d -s sysop -x 80 -y 25 \
      "'$build/vxsysop' 1; echo \"[vxsysop rc=\$?]\"; exec sleep 60"
    eventually "$patience" attached_or_refused || break
    shows sysop "$not_now" || break
    (( $(date +%s) < end )) || break
    sleep 0.2
  done
  wait_in sysop 'F10-Chat' 1 || fail "the attached vxsysop shows no status line"
}

remote_examples
caller_name=$(sed -n '10s/\r$//p' "$work/examples/DOOR.SYS")
port=$(free_port)

# The door: no terminal anywhere, its own session, as a BBS starts it.
(
  cd "$work"
  VANTRA_COM1="listen:$port" setsid "$build/vxdemo" examples/door.cfg \
    </dev/null >/dev/null 2>"$work/door.err" &
  echo $! >"$work/door.pid"
  wait $! && echo 0 >"$work/rc" || echo $? >"$work/rc"
) &
offered() { [[ -S "$sock" ]]; }
eventually "$patience" offered || fail "the door offers no console socket at $sock"
[[ $(stat -c %a "$sock") == 600 && $(stat -c %a "$console") == 700 ]] ||
  fail "socket $(stat -c %a "$sock") / folder $(stat -c %a "$console"), not 600 / 700"
tm new-session -d -s caller -x 80 -y 25 \
  "socat -,raw,echo=0 TCP:127.0.0.1:$port,retry=50,interval=0.1; echo '[client ended]'; exec sleep 60"
wait_in caller 'General Info' || fail "the caller never saw the menu"

# vxsysop gives a door 2 s to answer; a loaded machine may hold the door
# that long, so the listing is asked again until it names the caller.
listed() { "$build/vxsysop" >"$work/list" && grep -q "^ *1  $caller_name .* [0-9]* min" "$work/list"; }
eventually "$patience" listed || { cat "$work/list"; fail "the listing lacks node 1 with its caller and time"; }

# The sysop sits down: the caller's menu, and the status line the caller
# never gets.
attach
for item in '1. General Info' '2. Dialog Box Demo' '9. ANSI/AVATAR Detect' '10. Exit VX Demo'; do
  wait_in caller "$item" || fail "the caller lacks '$item'"
  wait_in sysop "$item" || fail "the sysop lacks '$item' the caller has"
done
wait_in sysop "^$caller_name *TL:\[" || fail "the status line does not name the caller"
wait_flag sysop '#{alternate_on}' 1 || fail "vxsysop did not take the alternate screen"

before=$(time_left)
tm send-keys -t sysop C-Down
wait_in sysop "TL:\[$((before - 1))\]" || fail "Ctrl+Down did not lower the time left from $before"

tm send-keys -t sysop F10
wait_in sysop '\^G-Beep' || fail "F10 opened no chat for the sysop"
wait_in caller '\^G-Beep' || fail "the caller does not see the chat"
tm send-keys -t sysop 'hello from the sysop'
wait_in caller 'hello from the sysop' || fail "the sysop's text did not reach the caller"
tm send-keys -t caller 'hi sysop'
wait_in sysop 'hi sysop' || fail "the caller's text did not reach the sysop"
tm send-keys -t sysop Escape
wait_in caller 'General Info' || fail "leaving the chat did not give the caller the menu back"
wait_in sysop 'General Info' || fail "leaving the chat did not give the sysop the menu back"

tm send-keys -t sysop F8
wait_in sysop 'Type exit' || fail "F8 ran no shell in vxsysop's pane"
wait_flag sysop '#{alternate_on}' 0 || fail "the shell runs on the alternate screen"
tm send-keys -t sysop 'echo SHELL-$((6*7))' Enter
wait_in sysop 'SHELL-42' || fail "the sysop's shell takes no commands"
tm send-keys -t sysop 'exit' Enter
wait_in sysop 'F10-Chat' || fail "leaving the shell did not bring the door's screen back"
wait_in sysop 'General Info' || fail "the menu was not redrawn after the shell"
for leak in 'F10-Chat' 'SHELL-42' 'Type exit'; do
  screen caller | grep -qF "$leak" && fail "the caller got '$leak'"
done

# One sysop at a time.
tm new-session -d -s second -x 80 -y 25 "'$build/vxsysop' 1; echo \"[rc=\$?]\"; exec sleep 60"
wait_in second 'another sysop is attached' || { screen second; fail "a second attach was not refused"; }
wait_in second '\[rc=1\]' || fail "a refused attach did not end with status 1"

# Detaching and dying both leave the door running.
tm send-keys -t sysop C-]
wait_in sysop 'detached from node 1' || fail "Ctrl+] did not detach"
wait_in sysop '\[vxsysop rc=0\]' || fail "vxsysop did not end after detaching"
sleep 0.3
door_running || fail "the door ended when the sysop detached"
attach
kill -9 "$(pgrep -P "$(tm display -p -t sysop '#{pane_pid}')" vxsysop)"
sleep 0.5
door_running || fail "the door ended when vxsysop was killed"
attach

# Another user, past the file's permissions, is refused by its credentials.
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  chmod 711 "$work" "$console"
  chmod 666 "$sock"
  # Only reads: the door answers before any hello.
  timeout "$patience" setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    socat -u "UNIX-CONNECT:$sock" - >"$work/stranger" 2>&1 || true
  chmod 700 "$work" "$console"
  chmod 600 "$sock"
  grep -aq 'refused' "$work/stranger" || { cat -v "$work/stranger"; fail "another user was not refused"; }
  grep -aq 'F10-Chat' "$work/stranger" && fail "another user got the screen"
  door_running || fail "the door ended after refusing a stranger"
  screen sysop | grep -q 'F10-Chat' || fail "the attached sysop lost the door to a stranger"
else
  echo "note: not root or no setpriv/nobody: the stranger check is left to the unit tests"
fi

# The caller leaves through the menu's Exit: the node ends under the sysop.
tm send-keys -t caller 1
tm send-keys -t caller Enter
wait_in sysop 'node 1: the door ended' || fail "vxsysop did not say that the node ended"
wait_in sysop '\[vxsysop rc=0\]' || fail "vxsysop did not end with the node"
[[ $(tm display -p -t sysop '#{alternate_on}') == 0 ]] || fail "vxsysop left the terminal on the alternate screen"
eventually "$patience" files_ready "$work/rc" || true
[[ $(cat "$work/rc" 2>/dev/null) == 0 ]] || fail "the door did not end with status 0"
[[ -e "$sock" ]] && fail "the socket was left behind"
"$build/vxsysop" | grep -q 'No node is running' || fail "the listing still shows a node"
# Every way out removes the socket: the BBS's SIGTERM (the normal end) and
# a crash alike. A headless LOCAL session waits on its menu for the sysop.
for sig in TERM SEGV; do
  (cd "$work" && exec setsid "$build/vxdemo" examples/door.cfg LOCAL </dev/null >/dev/null 2>&1) &
  pid=$!
  eventually "$patience" offered || fail "the LOCAL door offers no console socket"
  "$build/vxsysop" | grep -q '^ *1  ' || fail "the LOCAL door is not listed"
  sleep 0.3
  kill -$sig $pid
  gone() { ! kill -0 "$pid" 2>/dev/null; }
  eventually "$patience" gone || fail "SIG$sig did not end the door"
  { wait $pid; } 2>/dev/null || true
  [[ -e "$sock" ]] && fail "the socket was left behind after SIG$sig"
done
echo "PASS: vxsysop_attach"
