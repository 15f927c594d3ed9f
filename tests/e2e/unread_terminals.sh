#!/usr/bin/env bash
# Terminals that take nothing, on the real door. The sysop's console is a
# pty nobody reads: a telnet caller still gets every move of the menu bar,
# and SIGHUP ends the door at once (status 2). Then a caller who never
# reads while keys keep coming: the door ends within the stall limit
# (VANTRA_STALL_SECONDS=2) with status 2.
# Usage: bash unread_terminals.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
need python3
remote_examples

python3 - "$build/vxdemo" "$work" <<'PY' || fail "see above"
import os, pty, signal, socket, sys, time
vx, work = sys.argv[1], sys.argv[2]

def free_port():
    s = socket.socket(); s.bind(("127.0.0.1", 0)); port = s.getsockname()[1]; s.close()
    return port

# Waits are by the clock and generous (a loaded machine holds a process for
# seconds); each still fails a door that never answers or never ends.
def connect(port, rcvbuf=None):
    end = time.time() + 30
    while time.time() < end:
        c = socket.socket()
        if rcvbuf: c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        try:
            c.connect(("127.0.0.1", port)); return c
        except OSError:
            c.close(); time.sleep(0.05)
    sys.exit("FAIL: the door never listened")

def wait_exit(pid, secs):
    end = time.time() + secs
    while time.time() < end:
        r, status = os.waitpid(pid, os.WNOHANG)
        if r: return os.waitstatus_to_exitcode(status)
        time.sleep(0.05)
    os.kill(pid, signal.SIGKILL); os.waitpid(pid, 0)
    return None

def start(env, on_pty):
    port = free_port()
    env = dict(env, VANTRA_COM1="listen:%d" % port, VANTRA_AUDIO="off", TERM="xterm",
               VANTRA_CONSOLE_DIR=work)
    if on_pty:
        pid, master = pty.fork()
    else:
        pid, master = os.fork(), None
        if pid == 0:
            fd = os.open("/dev/null", os.O_RDWR)
            for n in (0, 1, 2): os.dup2(fd, n)
    if pid == 0:
        os.chdir(work); os.execve(vx, [vx, "examples/door.cfg"], env)
    return pid, master, port

# 1. The console nobody reads.
pid, master, port = start(os.environ, True)
c = connect(port)
c.settimeout(0.05)
def take(pred, secs):
    got, end = b"", time.time() + secs
    while time.time() < end and not pred(got):
        try:
            d = c.recv(65536)
            if not d: break
            got += d
        except socket.timeout: pass
    return got
if b"Exit VX Demo" not in take(lambda g: b"Exit VX Demo" in g, 30):
    sys.exit("FAIL: the caller never saw the menu")
for i in range(400):
    c.sendall(b"2" if (i // 9) % 2 == 0 else b"8")
    if len(take(lambda g: len(g) >= 40, 10)) < 40:
        sys.exit("FAIL: the door stopped answering the caller after %d keys" % i)
t = time.time()
os.kill(pid, signal.SIGHUP)
rc = wait_exit(pid, 15)
if rc != 2: sys.exit("FAIL: after SIGHUP the door gave %s (2 wanted)" % rc)
print("console nobody reads: 400 bar moves, SIGHUP ended it in %.2f s" % (time.time() - t))
c.close()

# 2. The caller who never reads.
pid, _, port = start(dict(os.environ, VANTRA_STALL_SECONDS="2"), False)
c = connect(port, 4096)
c.setblocking(False)
t = time.time()
while time.time() - t < 30:
    r, status = os.waitpid(pid, os.WNOHANG)
    if r: break
    try: c.send(b"28" * 512)
    except (BlockingIOError, OSError): time.sleep(0.02)
else:
    os.kill(pid, signal.SIGKILL); os.waitpid(pid, 0)
    sys.exit("FAIL: a caller who never reads held the door for 30 s")
rc = os.waitstatus_to_exitcode(status)
if rc != 2: sys.exit("FAIL: the stalled line ended the door with %d (2 wanted)" % rc)
print("caller who never reads: ended after %.1f s, status 2" % (time.time() - t))
PY
echo "ok"
