#!/usr/bin/env bash
# vxsysop takes a door's word for nothing that runs a program: a fake door
# (this script, on a console socket of its own) sends a screen and then a
# shell frame nobody asked for. vxsysop must answer "shell ended" at once
# and run nothing ($SHELL is a script that leaves a marker file). After the
# sysop presses F8 (the key frame reaches the door), the same frame does run
# the shell, once.
# Usage: bash vxsysop_shell_gate.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/lib/common.sh"
need python3

python3 - "$build/vxsysop" "$work" >"$work/log" 2>&1 <<'EOF' || fail "$(cat "$work/log")"
import fcntl, os, pty, select, socket, struct, sys, termios, time

vxsysop, work = sys.argv[1], sys.argv[2]
console = os.path.join(work, "console")
os.mkdir(console, 0o700)
marker = os.path.join(work, "shell-ran")
shell = os.path.join(work, "shell.sh")
with open(shell, "w") as f:
    f.write("#!/bin/sh\ntouch '%s'\n" % marker)
os.chmod(shell, 0o755)

server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(os.path.join(console, "node1.sock"))
server.listen(1)

pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.environ.update(VANTRA_CONSOLE_DIR=console, SHELL=shell, TERM="xterm")
    os.execv(vxsysop, [vxsysop, "1"])

def frame(kind, payload=b""):
    return kind.encode() + struct.pack(">H", len(payload)) + payload

buffer = b""
def next_frame(seconds):
    """The next frame from vxsysop as (type, payload); its terminal's
    output is read meanwhile so that it never waits on it."""
    global buffer
    end = time.time() + seconds
    while True:
        if len(buffer) >= 3:
            length = struct.unpack(">H", buffer[1:3])[0]
            if len(buffer) >= 3 + length:
                kind, payload = chr(buffer[0]), buffer[3:3 + length]
                buffer = buffer[3 + length:]
                return kind, payload
        left = end - time.time()
        if left <= 0:
            sys.exit("no frame from vxsysop within %s s" % seconds)
        ready, _, _ = select.select([door, master], [], [], left)
        if master in ready:
            try:
                os.read(master, 65536)
            except OSError:
                pass
        if door in ready:
            got = door.recv(65536)
            if not got:
                sys.exit("vxsysop closed the connection")
            buffer += got

server.settimeout(30)
door, _ = server.accept()
kind, payload = next_frame(30)
if (kind, payload) != ("H", b"\x01A"):
    sys.exit("expected an attach hello, got %r %r" % (kind, payload))
door.sendall(frame("S", b"D\x07" * 2000 + bytes([1, 1, 0])))

# Not asked for: answered at once, nothing run.
time.sleep(0.3)
door.sendall(frame("X"))
kind, _ = next_frame(30)
if kind != "E":
    sys.exit("an unasked shell frame got %r, not shell ended" % kind)
time.sleep(0.5)
if os.path.exists(marker):
    sys.exit("the shell ran for a frame nobody asked for")

# Asked for with F8: the key reaches the door, the shell runs.
os.write(master, b"\x1b[19~")
kind, payload = next_frame(30)
if kind != "K" or payload != b"\x00\x42":
    sys.exit("F8 arrived as %r %r" % (kind, payload))
door.sendall(frame("X"))
kind, _ = next_frame(30)
if kind != "E" or not os.path.exists(marker):
    sys.exit("the shell asked for with F8 did not run (%r)" % kind)

# Once per F8: a second shell frame runs nothing.
os.remove(marker)
door.sendall(frame("X"))
kind, _ = next_frame(30)
time.sleep(0.5)
if kind != "E" or os.path.exists(marker):
    sys.exit("a second shell frame after one F8 ran the shell")

door.sendall(frame("B", b"the door ended"))
os.waitpid(pid, 0)
EOF

echo "PASS: vxsysop_shell_gate"
