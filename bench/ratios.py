#!/usr/bin/env python3
"""The measured ratios of one vxbench run (Google Benchmark JSON).

ratios.py RESULT.json           prints the figures and the ratio table (markdown)
ratios.py --guard RESULT.json   the same, then exits 1 when a ratio is far
                                below its target (each row's guard limit
                                below) or when a figure the guard checks is
                                missing from the run (libvterm not built in,
                                a benchmark filtered out or skipped)
"""
import json
import math
import sys

# Each row carries its target and its guard limit: a ratio below the
# guard (above, for the "at most" ones) fails the guard. Targets are the
# aims; guards catch a fall far below, not the machine's load.
STREAMS = ["text", "colour_ansi", "colour_avatar", "repeat_avatar", "scroll_ansi", "mixed_ansi",
           "animation_ansi", "background_scroll_ansi"]


def load(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = b["name"]
        for suffix in ("/real_time", "/manual_time", "/iterations:", "/min_time:"):
            name = name.split(suffix)[0]
        runs[name] = b
    return runs


def main(argv):
    guard = "--guard" in argv
    paths = [a for a in argv if not a.startswith("--")]
    if len(paths) != 1:
        print(__doc__)
        return 2
    runs = load(paths[0])
    rows = []  # (measure, value text, target text, ok-for-target, ok-for-guard, load text)
    missing = []  # figures the guard checks that the run does not hold

    def add(what, value, target, ok, guard_ok, *sources):
        # The load each benchmark finished under (vxbench writes it with
        # the JSON); a ratio of two shows both when they differ.
        loads = sorted({round(runs[n]["load_avg_1m"], 1) for n in sources if n in runs and "load_avg_1m" in runs[n]})
        text = " to ".join(f"{x:.1f}" for x in (loads[:1] + loads[-1:] if len(loads) > 1 else loads))
        rows.append((what, value, target, ok, guard_ok, text))

    def mbs(name):
        b = runs.get(name)
        return b["bytes_per_second"] / 1e6 if b and "bytes_per_second" in b else None

    # Interpreter against the VT emulator, stream by stream and over all.
    have_vterm = any(n.startswith("Vterm/") for n in runs)
    if have_vterm:
        logs, names = [], []
        for s in STREAMS:
            i, v = mbs("Interpreter/" + s), mbs("Vterm/" + s)
            if i is None or v is None:
                missing.append(f"interpreter / libvterm, {s}")
                continue
            r = i / v
            logs.append(math.log(r))
            names += ["Interpreter/" + s, "Vterm/" + s]
            add(f"interpreter / libvterm, {s} ({i:.0f} vs {v:.0f} MB/s)", f"{r:.2f}x", ">= 5x", r >= 5, r >= 2.5,
                "Interpreter/" + s, "Vterm/" + s)
        if logs:  # every stream weighs the same, whatever its speed
            r = math.exp(sum(logs) / len(logs))
            add(f"interpreter / libvterm, whole corpus (geometric mean of {len(logs)} streams)", f"{r:.2f}x",
                ">= 10x", r >= 10, r >= 5, *names)
    else:
        print("no Vterm benchmark in this run: no interpreter/libvterm ratio (libvterm was not built in, "
              "Debian: libvterm-dev; or the filter left it out)")
        missing.append("interpreter / libvterm (no Vterm benchmark in the run)")

    t, l, p = mbs("DisplayFile/telnet"), mbs("DisplayFile/interpreter_only"), mbs("DisplayFile/plain_copy")
    pair = ("DisplayFile/telnet", "DisplayFile/interpreter_only")
    side = runs.get("DisplayFile/side_by_side")
    if side and side.get("telnet_over_interpreter"):
        # Passes in turn within one benchmark: the figure the target is judged by.
        t, l = side["telnet_MBps"], side["interpreter_MBps"]
        pair = ("DisplayFile/side_by_side",)
    if t and l:
        r = t / l
        add(f"DisplayFile to telnet / interpreter only ({t:.0f} vs {l:.0f} MB/s)", f"{100 * r:.0f}%", ">= 95%",
            r >= 0.95, r >= 0.6, *pair)
    else:
        missing.append("DisplayFile to telnet / interpreter only")
    if side and side.get("telnet_tail_us") is not None:
        add("DisplayFile to telnet: from its return to the kit holding nothing more, median",
            f"{side['telnet_tail_us']:.0f} us", "(information)", True, True, "DisplayFile/side_by_side")
    us = runs.get("DisplayFile/utf8_side_by_side")
    if us and us.get("utf8_over_cp437"):
        r = us["utf8_over_cp437"]
        add(f"DisplayFile to a UTF-8 telnet caller / to a CP437 one ({us['utf8_MBps']:.0f} vs "
            f"{us['cp437_MBps']:.0f} MB/s of the file)", f"{100 * r:.0f}%", ">= 80%", r >= 0.8, r >= 0.5,
            "DisplayFile/utf8_side_by_side")
    else:
        missing.append("DisplayFile to a UTF-8 telnet caller / to a CP437 one")
    if p:
        add("DisplayFile's file copied plainly on a loopback TCP connection of its own (the ceiling)",
            f"{p:.0f} MB/s", "(information)", True, True, "DisplayFile/plain_copy")
    e = mbs("DisplayFile/utf8_encoder")
    if e:
        add("the UTF-8 translation alone, in the line's pieces (MB/s of the file)", f"{e:.0f} MB/s",
            "(information)", True, True, "DisplayFile/utf8_encoder")
    tb = runs.get("DisplayFile/telnet")
    if tb:
        w = tb["writes_per_SendRaw"]
        add("write system calls per SendRaw, telnet", f"{w:.2f}", "<= 1", w <= 1.0, w <= 2.0, "DisplayFile/telnet")
        add("write system calls per KB, telnet", f"{tb['writes_per_KB']:.3f}", "(information)", True, True,
            "DisplayFile/telnet")
    else:
        missing.append("write system calls per SendRaw, telnet")
    wb = runs.get("Session/wait_cpu")
    if wb:
        c = wb["cpu_percent_of_core"]
        add(f"CPU of a waiting door ({wb['real_time']:.0f} s in GetKey)", f"{c:.3f}% of a core", "< 0.1%",
            c < 0.1, c <= 1.0, "Session/wait_cpu")
    else:
        missing.append("CPU of a waiting door")
    for kind in ("line", "console"):
        kb = runs.get("Session/key_latency/" + kind)
        if kb:
            what = "caller's byte on the line" if kind == "line" else "local key on the console (pty)"
            # The guard looks at the median: the tail follows the machine's load.
            add(f"{what} to GetKey, p50 / p99 / max",
                f"{kb['p50_us']:.0f} / {kb['p99_us']:.0f} / {kb['max_us']:.0f} us", "< 1 ms",
                kb["p99_us"] < 1000, kb["p50_us"] < 5000, "Session/key_latency/" + kind)
        else:
            missing.append(f"key latency, {kind}")
    sb = runs.get("Session/startup")
    if sb:
        add("InitDoor, then to the first screen drawn",
            f"{sb['init_door_ms']:.2f} ms, {sb['first_screen_ms']:.2f} ms", "(information)", True, True,
            "Session/startup")
        add("peak memory of a door after InitDoor and a screen (VmHWM)", f"{sb['maxrss_KB'] / 1024:.1f} MB",
            "(information)", True, True, "Session/startup")
    vb = runs.get("Session/vxdemo")
    if vb:
        add("vxdemo local session: start to menu shown; peak memory",
            f"{vb['to_menu_ms']:.1f} ms; {vb['maxrss_KB'] / 1024:.1f} MB", "(information)", True, True,
            "Session/vxdemo")

    print("| measure | measured | target | met | load |")
    print("|---|---|---|---|---|")
    for what, value, target, ok, _, at in rows:
        met = "" if target.startswith("(") else ("yes" if ok else "no")
        print(f"| {what} | {value} | {target} | {met} | {at} |")
    failed = [what for what, _, _, _, ok, _ in rows if not ok]
    skipped = [b["name"] for b in runs.values() if b.get("error_occurred")]
    if guard:
        for name in skipped:
            print(f"guard: {name} did not run: {runs[name].get('error_message', '')}")
        for what in failed:
            print(f"guard: far below target: {what}")
        for what in missing:
            print(f"guard: not measured: {what}")
        if failed or skipped or missing:
            return 1
        print("guard: every ratio within its guard")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
