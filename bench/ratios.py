#!/usr/bin/env python3
"""The measured ratios of one vxbench run (Google Benchmark JSON).

ratios.py RESULT.json           prints the figures and the ratio table (markdown)
ratios.py --guard RESULT.json   the same, then exits 1 when a ratio is far
                                below its target (see GUARDS)
"""
import json
import math
import sys

# (what, target, guard): a ratio below `guard` (above, for the "at most"
# ones) fails the guard. Targets are the aims; guards catch a fall far below.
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
    rows = []  # (measure, value text, target text, ok-for-target, ok-for-guard)

    def mbs(name):
        b = runs.get(name)
        return b["bytes_per_second"] / 1e6 if b and "bytes_per_second" in b else None

    # Interpreter against the VT emulator, stream by stream and over all.
    have_vterm = any(n.startswith("Vterm/") for n in runs)
    if have_vterm:
        logs = []
        for s in STREAMS:
            i, v = mbs("Interpreter/" + s), mbs("Vterm/" + s)
            if i is None or v is None:
                continue
            r = i / v
            logs.append(math.log(r))
            rows.append((f"interpreter / libvterm, {s} ({i:.0f} vs {v:.0f} MB/s)", f"{r:.2f}x",
                         ">= 5x", r >= 5, r >= 2.5))
        if logs:  # every stream weighs the same, whatever its speed
            r = math.exp(sum(logs) / len(logs))
            rows.append((f"interpreter / libvterm, whole corpus (geometric mean of {len(logs)} streams)",
                         f"{r:.2f}x", ">= 10x", r >= 10, r >= 5))
    else:
        print("libvterm was not built in: no interpreter/libvterm ratio")

    t, l, p = mbs("DisplayFile/telnet"), mbs("DisplayFile/interpreter_only"), mbs("DisplayFile/plain_copy")
    side = runs.get("DisplayFile/side_by_side")
    if side and side.get("telnet_over_interpreter"):
        # Passes in turn within one benchmark: the figure the target is judged by.
        t, l = side["telnet_MBps"], side["interpreter_MBps"]
    if t and l:
        r = t / l
        rows.append((f"DisplayFile to telnet / interpreter only ({t:.0f} vs {l:.0f} MB/s)",
                     f"{100 * r:.0f}%", ">= 95%", r >= 0.95, r >= 0.6))
    us = runs.get("DisplayFile/utf8_side_by_side")
    if us and us.get("utf8_over_cp437"):
        r = us["utf8_over_cp437"]
        rows.append((f"DisplayFile to a UTF-8 telnet caller / to a CP437 one ({us['utf8_MBps']:.0f} vs "
                     f"{us['cp437_MBps']:.0f} MB/s of the file)", f"{100 * r:.0f}%", ">= 80%", r >= 0.8, r >= 0.5))
    if t and p:
        rows.append((f"DisplayFile to telnet / plain copy on a socket ({p:.0f} MB/s)",
                     f"{100 * t / p:.1f}%", "(information)", True, True))
    tb = runs.get("DisplayFile/telnet")
    if tb:
        w = tb["writes_per_SendRaw"]
        rows.append(("write system calls per SendRaw, telnet", f"{w:.2f}", "<= 1", w <= 1.0, w <= 2.0))
        rows.append(("write system calls per KB, telnet", f"{tb['writes_per_KB']:.3f}",
                     "(information)", True, True))
    wb = runs.get("Session/wait_cpu")
    if wb:
        c = wb["cpu_percent_of_core"]
        rows.append((f"CPU of a waiting door ({wb['real_time']:.0f} s in GetKey)", f"{c:.3f}% of a core",
                     "< 0.1%", c < 0.1, c <= 1.0))
    for kind in ("line", "console"):
        kb = runs.get("Session/key_latency/" + kind)
        if kb:
            what = "caller's byte on the line" if kind == "line" else "local key on the console (pty)"
            rows.append((f"{what} to GetKey, p50 / p99 / max",
                         f"{kb['p50_us']:.0f} / {kb['p99_us']:.0f} / {kb['max_us']:.0f} us", "< 1 ms",
                         kb["p99_us"] < 1000, kb["p50_us"] < 5000))
    sb = runs.get("Session/startup")
    if sb:
        rows.append(("InitDoor, then to the first screen drawn",
                     f"{sb['init_door_ms']:.2f} ms, {sb['first_screen_ms']:.2f} ms", "(information)", True, True))
        rows.append(("peak memory of a door after InitDoor and a screen (VmHWM)", f"{sb['maxrss_KB'] / 1024:.1f} MB",
                     "(information)", True, True))
    vb = runs.get("Session/vxdemo")
    if vb:
        rows.append(("vxdemo local session: start to menu shown; peak memory",
                     f"{vb['to_menu_ms']:.1f} ms; {vb['maxrss_KB'] / 1024:.1f} MB", "(information)", True, True))

    print("| measure | measured | target | met |")
    print("|---|---|---|---|")
    for what, value, target, ok, _ in rows:
        met = "" if target.startswith("(") else ("yes" if ok else "no")
        print(f"| {what} | {value} | {target} | {met} |")
    failed = [what for what, _, _, _, ok in rows if not ok]
    skipped = [b["name"] for b in runs.values() if b.get("error_occurred")]
    if guard:
        for name in skipped:
            print(f"guard: {name} did not run: {runs[name].get('error_message', '')}")
        for what in failed:
            print(f"guard: far below target: {what}")
        if failed or skipped:
            return 1
        print("guard: every ratio within its guard")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
