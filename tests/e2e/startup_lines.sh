#!/usr/bin/env bash
# vxdemo started as BBSes start it, headless, with the line to the caller
# right and wrong (and asked for its help and version first):
# - no line setting and standard input on /dev/null: ends within a second,
#   status 1, a message naming the settings, the drop file untouched;
# - a DOOR32.SYS handle that is not open, or one the door opened itself
#   (its console socket): the same;
# - no line setting and standard input a socket (inetd style): the caller
#   gets the door over telnet on it;
# - standard descriptors closed, the caller on a socket the door opens:
#   what the door says to the sysop on stderr never reaches the caller;
# - inetd style with standard error the caller's socket too: the same.
# Usage: bash startup_lines.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
need python3 socat

remote_examples
cd "$work"
door="$build/vxdemo"
export VANTRA_CONSOLE_DIR="$work/console" VANTRA_AUDIO=off
unset VANTRA_LINE VANTRA_COM1 2>/dev/null || true

# ends_at_once WHAT EXPECTED-STDERR CONFIG [REDIRECTIONS...]: runs the door,
# which must end within a second with status 1, the message on stderr and
# the drop files as they were. A loaded machine can hold any process for a
# second, a door that waits holds every run: the door gets three runs to
# end within the second, and each run must end with the status and the
# message, the drop files untouched.
ends_at_once() {
  local what=$1 expected=$2 config=$3
  shift 3
  local before after start elapsed rc run
  before=$(md5sum examples/DOOR.SYS examples/door32.sys)
  for run in 1 2 3; do
    rc=0
    start=$(date +%s%N)
    # Only the standard descriptors are handed over, as a BBS that names no
    # other; the door's own then start at 3.
    (
      for fd in $(seq 3 30); do eval "exec $fd>&-"; done
      exec timeout 5 "$door" "$config" "$@" 2>"$work/err" >/dev/null
    ) || rc=$?
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    [[ $rc == 1 ]] || fail "$what: exit status $rc, expected 1 (stderr: $(cat "$work/err"))"
    grep -qF -- "$expected" "$work/err" || fail "$what: stderr says '$(cat "$work/err")'"
    after=$(md5sum examples/DOOR.SYS examples/door32.sys)
    [[ "$before" == "$after" ]] || fail "$what: a drop file was written back"
    (( elapsed < 1000 )) && return 0
    echo "note: $what: run $run took $elapsed ms"
  done
  fail "$what: took $elapsed ms (three runs each over a second)"
}

# The command line: help and version first, whatever else the line holds.
for opt in -h --help; do
  out=$("$door" "$opt" </dev/null) || fail "$opt: exit status $?"
  grep -q "^Usage: vxdemo CONFIG \[LOCAL\]" <<<"$out" || fail "$opt printed: $out"
  grep -q "bbs-setup.md" <<<"$out" || fail "$opt names no setup document: $out"
done
out=$("$door" --version </dev/null) || fail "--version: exit status $?"
[[ "$out" =~ ^vxdemo\ \(VANTRA\)\ [0-9]+\.[0-9]+ ]] || fail "--version printed: $out"

ends_at_once "stdin on /dev/null" "set VANTRA_COM1 or VANTRA_LINE" examples/door.cfg </dev/null
grep -qF "stdio, fd:N, connect:HOST:PORT" "$work/err" || fail "the values are not named: $(cat "$work/err")"

printf '2\r\n57\r\n38400\r\nHarbour\r\n17\r\nJonas Peregrine\r\nJonas\r\n100\r\n60\r\n1\r\n1\r\n' \
  >examples/door32.sys
ends_at_once "DOOR32.SYS handle not open" "descriptor 57 is not open" examples/door32.cfg </dev/null
# The descriptors just above the standard ones are the door's own (its
# console socket among them): none of them is the caller.
for handle in 3 4; do
  sed -i "2s/.*/$handle\r/" examples/door32.sys
  ends_at_once "DOOR32.SYS handle $handle" \
    "DOOR32.SYS handle: descriptor $handle was not handed to the door" examples/door32.cfg </dev/null
done

# hear HOW ARGS...: plays the caller and prints all the door sent until it
# closed the line (at most $patience seconds; the door ends by itself in
# every case below, so no quiet spell cuts it short while it still starts):
#   hear listen PORT: takes one connection on 127.0.0.1:PORT;
#   hear inetd: starts the door with a socket as standard input, output and
#     error (as inetd and a socket unit hand a caller over) and waits for it.
hear() {
  python3 - "$patience" "$door" "$@" <<'PY'
import os, socket, sys, time
patience, door, how = int(sys.argv[1]), sys.argv[2], sys.argv[3]
pid = None
if how == "listen":
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", int(sys.argv[4])))
    srv.listen(1)
    srv.settimeout(patience)
    conn, _ = srv.accept()
else:
    conn, theirs = socket.socketpair()
    pid = os.fork()
    if pid == 0:
        conn.close()
        for fd in (0, 1, 2):
            os.dup2(theirs.fileno(), fd)
        os.execv(door, [door, "examples/door.cfg"])
    theirs.close()
got, end = b"", time.time() + patience
conn.settimeout(1)
while time.time() < end:
    try:
        chunk = conn.recv(65536)
    except socket.timeout:
        continue
    if not chunk:
        break
    got += chunk
conn.close()
if pid:
    os.waitpid(pid, 0)
sys.stdout.write(got.decode("latin-1"))
PY
}

# inetd style: standard input and output are the caller's socket. The door
# writes its drop file back after the caller has gone, maybe after socat
# has ended (socat does not wait for it): it has a copy of the examples of
# its own, so that the next step's edit of DOOR.SYS is not overwritten.
port=$(free_port)
mkdir "$work/inetd"
cp -r examples "$work/inetd/"
(
  cd "$work/inetd"
  exec socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" \
    "EXEC:'$door examples/door.cfg',stderr" 2>"$work/socat.err"
) &
socat_pid=$!
on_cleanup() { kill "$socat_pid" 2>/dev/null || true; }
eventually "$patience" listening "$port" || fail "socat does not listen on $port"
python3 - "$port" "$patience" >"$work/caller" <<'EOF' || fail "the socket caller: $(cat "$work/caller")"
import socket, sys, time
port, patience = int(sys.argv[1]), int(sys.argv[2])
s = socket.create_connection(("127.0.0.1", port))
s.settimeout(0.2)
got, end = b"", time.time() + patience
while b"General Info" not in got and time.time() < end:
    try:
        chunk = s.recv(65536)
    except socket.timeout:
        continue
    if not chunk:
        break
    got += chunk
s.close()
print("telnet" if got[:1] == b"\xff" else "raw", "menu" if b"General Info" in got else "nothing")
EOF
[[ $(cat "$work/caller") == "telnet menu" ]] || fail "the socket caller got: $(cat "$work/caller")"
wait "$socat_pid" 2>/dev/null || true

# Closed standard descriptors. A caller without ANSI makes the door tell the
# sysop so on stderr after the line is open; a console folder writable by
# others keeps the console socket from taking a low descriptor first.
sed -i '20s/.*/NG\r/' examples/DOOR.SYS
mkdir -p "$work/shared" && chmod 1777 "$work/shared"
for closing in "2>&-" "0<&- 1>&- 2>&-"; do
  port=$(free_port)
  hear listen "$port" >"$work/heard" &
  listener=$!
  eventually "$patience" listening "$port" || fail "nothing listens on $port for the door"
  rc=0
  eval "VANTRA_CONSOLE_DIR='$work/shared' VANTRA_COM1=connect:127.0.0.1:$port \
    timeout $((patience * 2)) '$door' examples/door.cfg $closing" || rc=$?
  wait "$listener" || fail "closed descriptors ($closing): the listener failed"
  [[ $rc == 0 ]] || fail "closed descriptors ($closing): exit status $rc"
  if grep -qE "Sorry|console folder" "$work/heard"; then
    fail "closed descriptors ($closing): the caller got the sysop's messages: $(cat -v "$work/heard")"
  fi
done

# inetd (and a socket unit's default) hands the caller's socket over as
# standard error as well: the sysop's lines must not go there either.
VANTRA_CONSOLE_DIR="$work/shared" hear inetd >"$work/heard" || fail "inetd with stderr: $(cat "$work/heard")"
if grep -qE "Sorry|console folder" "$work/heard"; then
  fail "inetd with stderr on the socket: the caller got the sysop's messages: $(cat -v "$work/heard")"
fi

echo "PASS: startup_lines"
