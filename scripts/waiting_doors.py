#!/usr/bin/env python3
"""What waiting doors cost: N real vxdemo processes at their menu.

This script plays the BBS and every caller: for each door a socket pair,
one end handed to the door as its telnet line (VANTRA_COM1=fd:N), a copy
of the example drop file made remote, and a console folder of its own (so
every door also listens on its console socket, as a headless door does).
The callers send nothing. Once the doors have drawn their menus and
settled, the CPU time they use over the measured seconds is read from
/proc/<pid>/task/*/schedstat, every thread of each door (nanoseconds on a
CPU, not clock ticks, so one door's few microseconds show). With --strace, one door's system calls over the
same time are counted too.

With --first F, the first F seconds of the window are reported on their
own line as well (a window that starts within a few seconds of the doors'
start and is shorter than a minute holds no minute tick).

Usage: scripts/waiting_doors.py BUILD_DIR [--doors N] [--seconds S] [--first F] [--strace]
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def cpu_ns(pid):
    """Every thread's CPU time (/proc/PID/schedstat alone is the main
    thread's; a telnet line sends from a thread of its own)."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--doors", type=int, default=1)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("--settle", type=float, default=3.0)
    ap.add_argument("--first", type=float, default=0.0)
    ap.add_argument("--strace", action="store_true")
    args = ap.parse_args()

    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    vxdemo = os.path.join(os.path.abspath(args.build), "vxdemo")
    work = tempfile.mkdtemp(prefix="vantra-waiting-")
    doors, callers = [], []
    first_started = time.monotonic()
    try:
        for i in range(args.doors):
            home = os.path.join(work, f"door{i}")
            shutil.copytree(os.path.join(source, "examples"), os.path.join(home, "examples"))
            for art in ("GENINFO.ANS", "GENINFO.AVT"):
                path = os.path.join(args.build, art)
                if os.path.exists(path):
                    shutil.copy(path, home)
            drop = os.path.join(home, "examples", "DOOR.SYS")
            with open(drop, "rb") as f:
                text = f.read()
            with open(drop, "wb") as f:
                f.write(text.replace(b"COM0:", b"COM1:", 1))
            console = os.path.join(home, "console")
            os.mkdir(console, 0o700)
            door_end, caller_end = socket.socketpair()
            env = dict(os.environ, VANTRA_COM1=f"fd:{door_end.fileno()}",
                       VANTRA_CONSOLE_DIR=console, VANTRA_AUDIO="off")
            proc = subprocess.Popen([vxdemo, "examples/door.cfg"], cwd=home, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, pass_fds=(door_end.fileno(),))
            door_end.close()
            doors.append(proc)
            callers.append(caller_end)
        time.sleep(args.settle)
        alive = [p for p in doors if p.poll() is None]
        if len(alive) != len(doors):
            print(f"only {len(alive)} of {len(doors)} doors are running", file=sys.stderr)
            return 1
        tracer = None
        if args.strace:
            tracer = subprocess.Popen(
                ["strace", "-c", "-f", "-p", str(doors[0].pid), "-o", os.path.join(work, "strace")],
                stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        def report(before, after, wall):
            used = [b - a for a, b in zip(before, after)]
            total = sum(used) / 1e9 / wall * 100
            print(f"doors {len(doors)}, {wall:.1f} s: {total:.4f}% of one core together, "
                  f"{total / len(doors):.5f}% each (max {max(used) / 1e9 / wall * 100:.5f}%), "
                  f"{sum(used) / 1000:.0f} us of CPU in all, "
                  f"load {os.getloadavg()[0]:.2f}", flush=True)

        before = [cpu_ns(p.pid) for p in doors]
        start = time.monotonic()
        if 0 < args.first < args.seconds:
            time.sleep(args.first)
            report(before, [cpu_ns(p.pid) for p in doors], time.monotonic() - start)
            if time.monotonic() - first_started > 60:  # the first tick is due 60.5 s after a start
                print("  (the first door started over a minute before: its minute tick may be in it)")
        time.sleep(max(0.0, start + args.seconds - time.monotonic()))
        after = [cpu_ns(p.pid) for p in doors]
        wall = time.monotonic() - start
        if tracer:
            tracer.send_signal(2)
            tracer.wait()
        report(before, after, wall)
        if tracer:
            with open(os.path.join(work, "strace")) as f:
                report = f.read()
            calls = 0
            for line in report.splitlines():
                cols = line.split()
                if len(cols) >= 5 and cols[-1] == "total":
                    calls = int(cols[3])
            print(f"one door: {calls} system calls in {args.seconds:.0f} s "
                  f"({calls / args.seconds:.1f}/s), load {os.getloadavg()[0]:.2f}")
            print(report, end="")
        return 0
    finally:
        for s in callers:
            s.close()
        for p in doors:
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
