"""Processor time of a browser and all its processes, by kind (the browser itself, the page's
renderer, the GPU process, the audio service and the other utilities), read from /proc."""

import os
import time

TICK = os.sysconf("SC_CLK_TCK")


def _kind(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            # Chromium's children retitle themselves: their arguments joined by spaces.
            args = f.read().replace(b"\0", b" ").split()
    except OSError:
        return "gone"
    kind = "browser"
    for a in args:
        if a.startswith(b"--type="):
            kind = a[7:].decode()
        elif a.startswith(b"--utility-sub-type="):
            sub = a[19:].decode()
            kind = "audio" if "audio" in sub.lower() else sub.split(".")[0]
    return {"gpu-process": "gpu"}.get(kind, kind)


def tree(root_pid):
    """{pid: (kind, cpu seconds)} of `root_pid` and its descendants."""
    parents, times = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(entry)] = int(fields[1])
        times[int(entry)] = (int(fields[11]) + int(fields[12])) / TICK
    want, grew = {root_pid}, True
    while grew:
        grew = False
        for pid, ppid in parents.items():
            if ppid in want and pid not in want:
                want.add(pid)
                grew = True
    return {pid: (_kind(pid), times.get(pid, 0.0)) for pid in want}


def measure(root_pid, seconds, per=None):
    """Processor seconds per `per` seconds (`seconds` by default) over the next `seconds`:
    {"total": s, kind: s, ...}."""
    before = tree(root_pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    after = tree(root_pid)
    scale = (per or seconds) / (time.monotonic() - t0)
    out = {"total": 0.0}
    for pid, (kind, cpu) in after.items():
        d = (cpu - before.get(pid, (kind, 0.0))[1]) * scale
        out[kind] = out.get(kind, 0.0) + d
        out["total"] += d
    return out


def describe(got):
    """"total (browser a, renderer b, gpu c, audio d, ...)", the largest shares first."""
    parts = sorted(((k, v) for k, v in got.items()
                    if isinstance(v, float) and k != "total" and v >= 0.005),
                   key=lambda kv: -kv[1])
    return "%.2f (%s)" % (got["total"], ", ".join("%s %.2f" % kv for kv in parts))
