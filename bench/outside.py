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
             door, its resident memory by kind (code, read-only data, ...,
             from /proc/PID/smaps), and the PSS of each of --doors doors
             waiting together (shared pages are divided among the
             processes that map them)
  writes     system calls that write (write, sendto, sendmsg, strace -f) for
             the title screen and menu, then for one bar move (key "2");
             the menu twice: with cp437 and a caller that never negotiates,
             and with the default `auto` and a caller that negotiates as a
             telnet client does (WILL TERMINAL-TYPE and NAWS on the offer,
             its name on SEND) and answers the charset probe; then menu and
             move with a real telnet client (telnet(1) on a pseudo-terminal,
             the script the UTF-8 terminal behind it), when one is installed

Every door gets a console folder of its own in its home (VANTRA_CONSOLE_DIR):
a door that found node 1 taken by another door on the machine would say so
on stderr, a write that is not the door's line.
  keys       key to the menu bar's move on the caller's side, p50/p99/max
             over --keys keys ("2" and "8" in turn)
  waiting    one door at its menu with nobody typing: its CPU over
             --wait-seconds (every thread's, /proc/PID/task/*/schedstat),
             then the system calls it makes over 3 s (the door started
             under strace -f, the calls counted whose entry falls in the
             window: no attach, so it works wherever a parent may trace its
             child); then --waiting-doors doors waiting together, their CPU
             over the same seconds, in all and a door's share. The window
             holds no minute tick (the first falls 60.5 s after the start).

Usage: bench/outside.py BUILD_DIR [--runs N] [--doors N] [--keys N] [--wait-seconds S]
                        [--waiting-doors N] [--only WHAT,...] [--guard]
Prints one line per figure with the load average beside it. With --guard
it exits 1 when a figure is clearly off its target (GUARD below): counts of
writes exactly, the others with a wide margin, so a busy machine passes.
"""
import argparse
import fcntl
import os
import pty
import re
import resource
import select
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from waiting_doors import cpu_ns  # noqa: E402  every thread's CPU, one definition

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
# A door waiting at its menu makes no system call and uses no CPU between
# input (one poll sleeps until input, a hang-up or the minute tick), on a
# quiet machine or a busy one: the load does not wake it. The targets: one
# door under 0.015% of a core, 1000 doors under 3% of one core (0.003% a
# door). The same door made to poll every 10 ms makes 293 calls in the 3 s
# window and uses 0.14 to 0.16% of a core, alone or among 20. The limits:
# 10 calls in 3 s (so a door polling ten times a second fails too), none of
# them accept4 (nobody knocked on the console socket), and 0.02% of a core
# for the lone door and for a door's share among the waiting doors (2 ms of
# CPU over 10 s, against 0 us measured and some 40 us for a minute tick).
GUARD = {"menu_writes": 3, "auto_menu_writes": 3, "move_writes": 1, "telnet_menu_writes": 3,
         "telnet_move_writes": 1, "peak_kb": 1900, "pss_kb": 155,
         "to_menu_ms": 15.0, "wait_calls": 10, "wait_accept4": 0, "wait_cpu_pct": 0.02,
         "waiting_door_cpu_pct": 0.02}
failures = []


def check(name, value):
    if value > GUARD[name]:
        failures.append(f"{name} {value:g} over {GUARD[name]}")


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


def memory_by_kind(pid, program):
    """The door's resident memory (kB) by what it holds, from
    /proc/PID/smaps. Pages of the program file a door has not written are
    shared with every other door: its code, its read-only data, and its
    writable data not written yet. A door's own: the read-only tables
    written once at start (relocations: the anonymous pages of a read-only
    mapping), the written data (the written pages of .data, .bss and
    mappings of its own), the heap, the stack. Then any shared object's
    pages."""
    kinds = dict.fromkeys(("code", "read-only data", "writable data not written", "written data",
                           "heap", "stack", "fixed up at start", "shared objects"), 0)
    program = os.path.realpath(program)
    fields = {}
    name = perms = None

    def add():
        if perms is None:
            return
        rss, anon = fields.get("Rss", 0), fields.get("Anonymous", 0)
        if name == program:
            if "x" in perms:
                kinds["code"] += rss
            elif "w" in perms:
                kinds["writable data not written"] += rss - anon
                kinds["written data"] += anon
            else:
                kinds["read-only data"] += rss - anon
                kinds["fixed up at start"] += anon
        elif name in ("[heap]", "[stack]"):
            kinds[name.strip("[]")] += rss
        elif name == "":
            kinds["written data"] += rss
        elif not name.startswith("["):  # [vdso], [vvar]: the kernel's
            kinds["shared objects"] += rss

    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if parts and not parts[0].endswith(":"):
                add()
                perms = parts[1]
                name = os.path.realpath(parts[5]) if len(parts) > 5 and parts[5].startswith("/") else \
                    (parts[5] if len(parts) > 5 else "")
                fields = {}
            elif len(parts) == 3 and parts[2] == "kB":
                fields[parts[0].rstrip(":")] = int(parts[1])
    add()
    return kinds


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
    kinds = memory_by_kind(pid, os.path.join(build, "vxdemo"))
    print("  by kind (resident): " + ", ".join(f"{k} {v} kB" for k, v in kinds.items()) + f", {load()}")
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


def real_client_writes(build, source, work):
    """The writes for the title screen and menu and for one bar move with a
    real telnet client: telnet(1) on a pseudo-terminal of 80x25, which
    negotiates as it does for anyone; the script is the terminal behind it
    and answers the charset probe's cursor reports as a UTF-8 terminal
    does. The door under the default `auto`. (menu, move) or None."""
    home = make_home(build, source, work)
    trace = os.path.join(work, "writes-telnet.trace")
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    client = subprocess.Popen(["telnet", "127.0.0.1", str(listener.getsockname()[1])], stdin=slave,
                              stdout=slave, stderr=slave, env=dict(os.environ, TERM="ansi"),
                              start_new_session=True)
    os.close(slave)
    listener.settimeout(10)
    door = None
    try:
        door_end, _ = listener.accept()
        env = dict(os.environ, VANTRA_AUDIO="off", VANTRA_CHARSET="auto",
                   VANTRA_CONSOLE_DIR=os.path.join(home, "console"))
        env.pop("VANTRA_COM1", None)
        env.pop("VANTRA_LINE", None)
        door = subprocess.Popen(["strace", "-f", "-qq", "-e", "trace=write,sendto,sendmsg", "-o", trace,
                                 os.path.join(build, "vxdemo"), "examples/door.cfg"], cwd=home, env=env,
                                stdin=door_end, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        door_end.close()
        seen, reports, end = b"", 0, time.monotonic() + 20
        while MENU_END not in seen and time.monotonic() < end:
            if select.select([master], [], [], 0.5)[0]:
                try:
                    seen += os.read(master, 65536)
                except OSError:  # the client has gone
                    break
                while seen.count(b"\x1b[6n") > reports:
                    reports += 1
                    os.write(master, b"\x1b[1;%dR" % reports)
        if MENU_END not in seen:
            print("writes: the menu did not reach the telnet client", file=sys.stderr)
            return None
        time.sleep(0.5)
        menu = len(count_writes(trace))
        os.write(master, b"2")
        time.sleep(0.5)
        return menu, len(count_writes(trace)) - menu
    except OSError as e:
        print(f"writes: telnet client: {e}", file=sys.stderr)
        return None
    finally:
        client.kill()
        client.wait()
        os.close(master)
        listener.close()
        if door:
            try:
                door.wait(timeout=5)
            except subprocess.TimeoutExpired:
                door.kill()
                door.wait()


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
    if not shutil.which("telnet"):
        print("writes: no telnet client installed (Debian: inetutils-telnet): the real client's writes "
              "are not counted", file=sys.stderr)
        return True
    got = real_client_writes(build, source, work)
    if got is None:
        return False
    check("telnet_menu_writes", got[0])
    check("telnet_move_writes", got[1])
    print(f"  with a real telnet client (telnet(1) on a pseudo-terminal, auto): title screen and menu "
          f"{got[0]}, one bar move {got[1]}, {load()}")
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


STRACE_LINE = re.compile(r"^(?:\d+\s+)?(\d+\.\d+)\s+(.*)$")


def calls_between(trace_path, start, end):
    """System calls (name -> count) whose entry strace -ttt stamped within
    [start, end]; the second half of a call another thread interrupted
    ("<... poll resumed>") is not a call of its own."""
    calls = {}
    with open(trace_path, errors="replace") as f:
        for line in f:
            m = STRACE_LINE.match(line)  # "[PID ]SECONDS.MICROS call(...)"
            if not m or "resumed>" in m.group(2) or m.group(2).startswith(("---", "+++")):
                continue
            if start <= float(m.group(1)) <= end:
                name = m.group(2).split("(", 1)[0]
                calls[name] = calls.get(name, 0) + 1
    return calls


def count_waiting_calls(build, source, work):
    trace = os.path.join(work, "waiting.trace")
    door = Door(build, make_home(build, source, work), prefix=("strace", "-f", "-qq", "-ttt", "-o", trace))
    if door.read_until(MENU_END, timeout=20) is None:
        print("waiting: vxdemo under strace did not show its menu", file=sys.stderr)
        door.end()
        return False
    time.sleep(1.0)
    start = time.time()  # strace -ttt stamps the time of day
    time.sleep(3.0)
    end = time.time()
    door.end()  # the trace is whole once strace has ended
    calls = calls_between(trace, start, end)
    total = sum(calls.values())
    check("wait_calls", total)
    check("wait_accept4", calls.get("accept4", 0) + calls.get("accept", 0))
    named = ", ".join(f"{n} {c}" for n, c in sorted(calls.items())) or "none"
    print(f"one door waiting at its menu, {end - start:.1f} s under strace -f: {total} system calls "
          f"({named}), {load()}")
    return True


def measure_waiting(build, source, work, seconds, doors, strace=True):
    one = Door(build, make_home(build, source, work))
    if one.read_until(MENU_END) is None:
        print("waiting: vxdemo did not show its menu", file=sys.stderr)
        one.end()
        return False
    time.sleep(1.0)  # what the start left to finish
    pid = one.proc.pid
    before, start = cpu_ns(pid), time.monotonic()
    time.sleep(seconds)
    used, wall = cpu_ns(pid) - before, time.monotonic() - start
    pct = used / 1e9 / wall * 100
    check("wait_cpu_pct", pct)
    print(f"one door waiting at its menu, {wall:.1f} s: {used / 1000:.0f} us of CPU, {pct:.5f}% of a core "
          f"(every thread), {load()}")
    one.end()

    ok = True
    if strace:
        ok = count_waiting_calls(build, source, work)

    many = []
    for _ in range(doors):
        many.append(Door(build, make_home(build, source, work)))
    if all(d.read_until(MENU_END, timeout=30) is not None for d in many):
        time.sleep(1.0)
        pids = [d.proc.pid for d in many]
        before, start = [cpu_ns(p) for p in pids], time.monotonic()
        time.sleep(seconds)
        after, wall = [cpu_ns(p) for p in pids], time.monotonic() - start
        used = [b - a for a, b in zip(before, after)]
        together = sum(used) / 1e9 / wall * 100
        check("waiting_door_cpu_pct", together / doors)
        print(f"{doors} doors waiting at their menus, {wall:.1f} s: {together:.4f}% of one core together, "
              f"{together / doors:.5f}% each (max {max(used) / 1e9 / wall * 100:.5f}%), "
              f"{sum(used) / 1000:.0f} us of CPU in all, {load()}")
    else:
        print("waiting: not every door showed its menu", file=sys.stderr)
        ok = False
    for d in many:
        d.end()
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--doors", type=int, default=100)
    ap.add_argument("--keys", type=int, default=200)
    ap.add_argument("--wait-seconds", type=float, default=10.0)
    ap.add_argument("--waiting-doors", type=int, default=100)
    ap.add_argument("--only", default="menu,memory,writes,keys,waiting")
    ap.add_argument("--guard", action="store_true")
    args = ap.parse_args()
    what = args.only.split(",")
    unknown = set(what) - {"menu", "memory", "writes", "keys", "waiting"}
    if unknown:
        ap.error(f"--only: no such measure: {', '.join(sorted(unknown))}")
    if ("writes" in what or "waiting" in what) and not shutil.which("strace"):
        # The write counts and the waiting door's calls are strace's.
        print("outside: strace is not installed (Debian: strace; scripts/deps.sh --bench installs it): "
              "no write counts and no system calls of a waiting door", file=sys.stderr)
        if args.guard:
            print("guard: strace is missing, so the writes and the waiting door are not checked")
            return 1
        what = [w for w in what if w != "writes"]
    have_strace = shutil.which("strace") is not None
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="vantra-outside-")
    ok = True
    try:
        if "menu" in what:
            ok &= measure_menu(build, source, work, args.runs)
        if "memory" in what:
            ok &= measure_memory(build, source, work, args.doors)
        if "writes" in what:
            ok &= measure_writes(build, source, work)
        if "keys" in what:
            ok &= measure_keys(build, source, work, args.keys)
        if "waiting" in what:
            ok &= measure_waiting(build, source, work, args.wait_seconds, args.waiting_doors, have_strace)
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
