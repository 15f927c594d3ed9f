#!/usr/bin/env python3
"""A real vxdemo measured from outside, as a BBS and its caller see it.

The script plays the BBS: it accepts the caller's TCP connection on
127.0.0.1 and starts vxdemo with that socket as standard input (a socket on
standard input is a telnet line), the example DOOR.SYS made remote and
VANTRA_CHARSET=cp437 (a caller the BBS knows; under `auto` the door asks
the caller's terminal first, one round trip more). The caller reads until
the menu's last item has arrived.

  menu       connection accepted to the first menu on the line (median and
             range of --runs starts), and beside it the floor: a program
             that only answers (bench/start_floor.cpp), started the same
             way in turn with the door's starts; then the whole process:
             menu, hang-up (the caller closes), exit: wall time and the
             door's CPU
  memory     at the menu: peak (VmHWM), RSS, PSS and private memory of one
             door, and the PSS of each of --doors doors waiting together
             (shared pages are divided among the processes that map them)
  writes     system calls that write (write, sendto, sendmsg, strace -f) for
             the title screen and menu, then for one bar move (key "2");
             the menu twice: with cp437 and a caller that never negotiates,
             and with the default `auto` and a caller that negotiates as a
             telnet client does (WILL TERMINAL-TYPE and NAWS on the offer,
             its name on SEND) and answers the charset probe

Every door gets a console folder of its own in its home (VANTRA_CONSOLE_DIR):
a door that found node 1 taken by another door on the machine would say so
on stderr, a write that is not the door's line.
  keys       key to the menu bar's move on the caller's side, p50/p99/max
             over --keys keys ("2" and "8" in turn)

Usage: bench/outside.py BUILD_DIR [--runs N] [--doors N] [--keys N] [--only WHAT,...] [--guard]
Prints one line per figure with the load average beside it. With --guard
it exits 1 when a figure is clearly off its target (GUARD below): counts of
writes exactly, the others with a wide margin, so a busy machine passes.
"""
import argparse
import os
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

MENU_END = b"Exit VX Demo"

# Targets: title screen and menu in at most 3 writes, a bar move in 1; peak
# memory 1.75 MB, PSS 130 kB; 2.3 ms to the menu. The guard's limits catch a
# fall well past them (a shared library mapped again, output no longer
# gathered), not the machine's load.
# Memory does not move with the load: the static door peaks at about 1.6
# MB and costs about 125 kB a door among 100, the same door linked against
# the shared C library 2.1 MB and 180 kB; the limits sit between. The PSS
# limit holds for 100 doors (the guard's count): split fewer ways the
# shared code weighs more on each.
GUARD = {"menu_writes": 3, "auto_menu_writes": 3, "move_writes": 1, "peak_kb": 1900, "pss_kb": 155, "to_menu_ms": 15.0}
failures = []


def check(name, value):
    if value > GUARD[name]:
        failures.append(f"{name} {value} over {GUARD[name]}")


def load():
    return f"load {os.getloadavg()[0]:.1f}"


class Door:
    """One vxdemo on a telnet socket; `caller` is the caller's end."""

    def __init__(self, build, home, prefix=(), env_extra=None, command=None):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        self.caller = socket.create_connection(listener.getsockname())
        door_end, _ = listener.accept()
        self.accepted = time.monotonic()
        listener.close()
        env = dict(os.environ, VANTRA_AUDIO="off", VANTRA_CHARSET="cp437")
        env.pop("VANTRA_COM1", None)
        env.pop("VANTRA_LINE", None)
        console = os.path.join(home, "console")
        if os.path.isdir(console):
            env["VANTRA_CONSOLE_DIR"] = console
        env.update(env_extra or {})
        command = command or [os.path.join(build, "vxdemo"), "examples/door.cfg"]
        self.proc = subprocess.Popen(list(prefix) + command,
                                     cwd=home, env=env, stdin=door_end,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        door_end.close()
        self.seen = b""

    def read_until(self, marker, timeout=10.0):
        end = time.monotonic() + timeout
        self.caller.settimeout(timeout)
        while marker not in self.seen:
            if time.monotonic() > end:
                return None
            data = self.caller.recv(65536)
            if not data:
                return None
            self.seen += data
        return time.monotonic()

    def end(self):
        self.caller.close()
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def make_home(build, source, where):
    home = tempfile.mkdtemp(prefix="door-", dir=where)
    os.mkdir(os.path.join(home, "examples"))
    for name in ("door.cfg", "DOOR.SYS"):
        shutil.copy(os.path.join(source, "examples", name), os.path.join(home, "examples"))
    for art in ("GENINFO.ANS", "GENINFO.AVT"):
        if os.path.exists(os.path.join(build, art)):
            shutil.copy(os.path.join(build, art), home)
    drop = os.path.join(home, "examples", "DOOR.SYS")
    with open(drop, "rb") as f:
        text = f.read()
    with open(drop, "wb") as f:
        f.write(text.replace(b"COM0:", b"COM1:", 1))
    os.mkdir(os.path.join(home, "console"), 0o700)
    return home


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def rollup_kb(pid):
    out = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                out[parts[0].rstrip(":")] = int(parts[1])
    return out


def children_cpu():
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime


def measure_menu(build, source, work, runs):
    # The floor's starts alternate with the door's, so both see one load.
    floor_program = os.path.join(build, "bench", "vxbench_floor")
    has_floor = os.access(floor_program, os.X_OK)
    to_menu, wall, cpu, floor = [], [], [], []
    for _ in range(runs):
        home = make_home(build, source, work)
        before = children_cpu()
        door = Door(build, home)
        seen = door.read_until(MENU_END)
        if seen is None:
            print("menu: vxdemo did not show its menu", file=sys.stderr)
            door.end()
            return False
        to_menu.append((seen - door.accepted) * 1000)
        door.end()
        wall.append((time.monotonic() - door.accepted) * 1000)
        cpu.append((children_cpu() - before) * 1000)
        if has_floor:
            answer = Door(build, home, command=[floor_program, MENU_END.decode()])
            seen = answer.read_until(MENU_END)
            if seen is not None:
                floor.append((seen - answer.accepted) * 1000)
            answer.end()
        shutil.rmtree(home, ignore_errors=True)
    check("to_menu_ms", statistics.median(to_menu))
    print(f"connection accepted to first menu: median {statistics.median(to_menu):.2f} ms "
          f"(range {min(to_menu):.2f} to {max(to_menu):.2f}, {runs} runs), {load()}")
    if floor:
        print(f"  the floor, a program that only answers, started the same way: median "
              f"{statistics.median(floor):.2f} ms (range {min(floor):.2f} to {max(floor):.2f}), {load()}")
    print(f"whole process (start, menu, hang-up, exit): median {statistics.median(wall):.1f} ms wall, "
          f"{statistics.median(cpu):.1f} ms CPU, {load()}")
    return True


def measure_memory(build, source, work, doors):
    home = make_home(build, source, work)
    door = Door(build, home)
    if door.read_until(MENU_END) is None:
        print("memory: vxdemo did not show its menu", file=sys.stderr)
        door.end()
        return False
    time.sleep(0.3)
    pid = door.proc.pid
    roll = rollup_kb(pid)
    maps = open(f"/proc/{pid}/maps").read()
    objects = sorted({line.split()[-1].rsplit("/", 1)[-1] for line in maps.splitlines()
                      if ".so" in line.split()[-1]})
    check("peak_kb", status_kb(pid, "VmHWM"))
    print(f"one door at its menu: peak {status_kb(pid, 'VmHWM')} kB, RSS {status_kb(pid, 'VmRSS')} kB, "
          f"PSS {roll.get('Pss', 0)} kB, private dirty {roll.get('Private_Dirty', 0)} kB, "
          f"maps {', '.join(objects) or 'no shared object'}, {load()}")
    many = [door]
    for _ in range(doors - 1):
        d = Door(build, make_home(build, source, work))
        many.append(d)
    ok = all(d.read_until(MENU_END) is not None for d in many)
    if ok:
        time.sleep(0.5)
        pss = [rollup_kb(d.proc.pid).get("Pss", 0) for d in many]
        hwm = [status_kb(d.proc.pid, "VmHWM") for d in many]
        check("pss_kb", statistics.mean(pss))
        print(f"{doors} doors waiting at their menus: PSS {statistics.mean(pss):.0f} kB each "
              f"(max {max(pss)}), peak {statistics.median(hwm)} kB each, {load()}")
    else:
        print("memory: not every door showed its menu", file=sys.stderr)
    for d in many:
        d.end()
    return ok


def count_writes(trace_path):
    """Write calls per phase: the markers are the tracer's own reads."""
    with open(trace_path, errors="replace") as f:
        return [line for line in f if line.split(" ", 1)[-1].lstrip().startswith(("write(", "sendto(", "sendmsg("))]


TTYPE_SEND = b"\xff\xfa\x18\x01\xff\xf0"


def negotiate_until(door, marker, timeout):
    """The caller as a telnet client in a UTF-8 terminal: it takes up the
    offer's DO TERMINAL-TYPE and DO NAWS at once, gives its name on SEND
    and answers the cursor reports of the charset probe (the second a
    column further: one column for the probe's character)."""
    door.caller.sendall(b"\xff\xfb\x18\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0")
    end = time.monotonic() + timeout
    named = reports = 0
    door.caller.settimeout(timeout)
    while marker not in door.seen:
        if time.monotonic() > end:
            return None
        data = door.caller.recv(65536)
        if not data:
            return None
        door.seen += data
        if not named and TTYPE_SEND in door.seen:
            named = 1
            door.caller.sendall(b"\xff\xfa\x18\x00ANSI\xff\xf0")
        while door.seen.count(b"\x1b[6n") > reports:
            reports += 1
            door.caller.sendall(b"\x1b[1;%dR" % reports)
    return time.monotonic()


def traced_menu(build, source, work, name, env_extra, negotiate):
    """The door under strace up to its menu: (door, trace, writes) or None."""
    home = make_home(build, source, work)
    trace = os.path.join(work, name)
    door = Door(build, home, prefix=("strace", "-f", "-qq", "-e", "trace=write,sendto,sendmsg",
                                     "-o", trace), env_extra=env_extra)
    shown = negotiate_until(door, MENU_END, 20) if negotiate else door.read_until(MENU_END, timeout=20)
    if shown is None:
        print(f"writes: vxdemo did not show its menu ({name})", file=sys.stderr)
        door.end()
        return None
    time.sleep(0.5)
    return door, trace, len(count_writes(trace))


def measure_writes(build, source, work):
    if not shutil.which("strace"):
        print("writes: strace is not installed (Debian: strace)", file=sys.stderr)
        return False
    got = traced_menu(build, source, work, "writes.trace", None, False)
    if got is None:
        return False
    door, trace, menu_writes = got
    door.seen = b""
    door.caller.sendall(b"2")
    time.sleep(0.5)
    move_writes = len(count_writes(trace)) - menu_writes
    door.end()
    got = traced_menu(build, source, work, "writes-auto.trace", {"VANTRA_CHARSET": "auto"}, True)
    if got is None:
        return False
    got[0].end()
    auto_writes = got[2]
    check("menu_writes", menu_writes)
    check("auto_menu_writes", auto_writes)
    check("move_writes", move_writes)
    print(f"write system calls: title screen and menu {menu_writes}, one bar move {move_writes} "
          f"(cp437, a caller that does not negotiate); title screen and menu {auto_writes} "
          f"(auto, a caller that negotiates and answers the probe) (strace -f, every descriptor), "
          f"{load()}")
    return True


def measure_keys(build, source, work, keys):
    home = make_home(build, source, work)
    door = Door(build, home)
    if door.read_until(MENU_END) is None:
        print("keys: vxdemo did not show its menu", file=sys.stderr)
        door.end()
        return False
    time.sleep(0.2)
    us = []
    door.caller.settimeout(5)
    for i in range(keys):
        time.sleep(0.002 + (i * 7919 % 9000) / 1e6)  # lands anywhere in the door's wait
        sent = time.monotonic()
        door.caller.sendall(b"2" if i % 2 == 0 else b"8")
        if not door.caller.recv(65536):
            break
        us.append((time.monotonic() - sent) * 1e6)
    door.end()
    if len(us) != keys:
        print("keys: the door stopped answering", file=sys.stderr)
        return False
    us.sort()
    print(f"key to the menu bar's move: p50 {us[len(us) // 2]:.0f} us, p99 {us[int(len(us) * 0.99)]:.0f} us, "
          f"max {us[-1]:.0f} us ({keys} keys), {load()}")
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--doors", type=int, default=100)
    ap.add_argument("--keys", type=int, default=200)
    ap.add_argument("--only", default="menu,memory,writes,keys")
    ap.add_argument("--guard", action="store_true")
    args = ap.parse_args()
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="vantra-outside-")
    ok = True
    try:
        what = args.only.split(",")
        if "menu" in what:
            ok &= measure_menu(build, source, work, args.runs)
        if "memory" in what:
            ok &= measure_memory(build, source, work, args.doors)
        if "writes" in what:
            ok &= measure_writes(build, source, work)
        if "keys" in what:
            ok &= measure_keys(build, source, work, args.keys)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if args.guard:
        for f in failures:
            print(f"guard: {f}")
        if not failures and ok:
            print("guard: every outside figure within its guard")
        return 0 if ok and not failures else 1
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
