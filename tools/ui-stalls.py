#!/usr/bin/env python3
"""How long the app's UI thread stays away from its event loop during each gesture, traced from outside.

Starts a virtual display (Xvfb, 1920x1080), the loopback tile server of tests/support, and the
built app on them with its own tile cache; drives a hover across municipalities, a drag, a wheel
zoom across levels (in, then out), a rotation (Ctrl+drag) and a window resize with xdotool; and
traces the main thread's poll() calls with perf (syscall tracepoints on CLOCK_MONOTONIC). A busy
stretch runs from the return of one event-loop poll to the start of the next. The polls libxcb
makes while it waits for the X server (their pollfd lives on the thread's stack) are not the event
loop's and do not end a stretch. Prints, per gesture, the slowest stretch and the median and p95.

  python3 tools/ui-stalls.py [--app build/bin/zorvik5] [--rounds 3]
  taskset -c 0,1 python3 tools/ui-stalls.py

Needs Xvfb, xdotool, perf and the rights to trace syscalls (root, or perf_event_paranoid -1).
"""

import argparse
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from virtual_desktop import app_window, start_display, start_tiles, stop_all

WIDTH, HEIGHT = 1920, 1080
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EVENTS = ["syscalls:sys_enter_poll", "syscalls:sys_exit_poll",
          "syscalls:sys_enter_ppoll", "syscalls:sys_exit_ppoll"]
# After a gesture's last input, the frames that settle it (the sharp repaint at rest) belong to it.
SETTLE_SECONDS = 1.0


def xdotool(display, *args):
    return subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=display),
                          check=True, capture_output=True, text=True).stdout


def stack_range(pid):
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            if line.rstrip().endswith("[stack]"):
                low, high = line.split()[0].split("-")
                return int(low, 16), int(high, 16)
    raise SystemExit("ui-stalls: no stack mapping for the app")


# Gestures: each is one xdotool command line, so its events are not spaced by process starts.
def hover(cx, cy):
    # Four sweeps over the fitted state's southern half, where its municipalities are smallest.
    steps = []
    for i in range(200):
        sweep, t = divmod(i, 50)
        x = cx - 140 + 230 * (t / 49 if sweep % 2 == 0 else 1 - t / 49)
        steps += ["mousemove", int(x), int(cy - 20 + 340 * i / 199), "sleep", 0.008]
    return steps


def drag(cx, cy):
    steps = ["mousemove", cx, cy, "mousedown", 1]
    for i in list(range(1, 61)) + list(range(59, -1, -1)):  # out and back, slowly enough not to fling
        steps += ["mousemove", cx + 8 * i, cy + 3 * i, "sleep", 0.016]
    return steps + ["sleep", 0.2, "mouseup", 1]


def wheel(cx, cy):
    steps = ["mousemove", cx, cy]
    for button in (4, 5):  # in across about five levels, then back out
        for _ in range(8):
            steps += ["click", button, "sleep", 0.06]
        steps += ["sleep", 0.5]
    return steps


def rotate(cx, cy):
    radius = 300
    steps = ["mousemove", cx + radius, cy, "keydown", "ctrl", "mousedown", 1]
    for i in range(1, 61):
        a = math.radians(1.5 * i)
        steps += ["mousemove", int(cx + radius * math.cos(a)), int(cy + radius * math.sin(a)),
                  "sleep", 0.016]
    for i in range(59, -1, -1):  # and back to north up
        a = math.radians(1.5 * i)
        steps += ["mousemove", int(cx + radius * math.cos(a)), int(cy + radius * math.sin(a)),
                  "sleep", 0.016]
    return steps + ["mouseup", 1, "keyup", "ctrl"]


def resize(window):
    steps = []
    sizes = [(WIDTH - 40 * i, HEIGHT - 24 * i) for i in range(1, 11)]
    for w, h in sizes + sizes[-2::-1] + [(WIDTH, HEIGHT)]:
        steps += ["windowsize", window, w, h, "sleep", 0.05]
    return steps


def stretches_of(perf_data, tid, stack):
    """(start, length) of every busy stretch, in seconds, from the traced polls."""
    out = subprocess.run(["perf", "script", "-i", perf_data, "--ns", "-F", "tid,time,event,trace"],
                         capture_output=True, text=True, check=True).stdout
    low, high = stack
    stretches, returned, pending = [], None, None
    for line in out.splitlines():
        m = re.match(r"\s*(\d+)\s+([\d.]+):\s+syscalls:sys_(enter|exit)_p?poll:\s*(.*)", line)
        if not m or int(m.group(1)) != tid:
            continue
        t, kind, fields = float(m.group(2)), m.group(3), m.group(4)
        if kind == "enter":
            ufds = int(re.search(r"ufds: (0x[0-9a-f]+)", fields).group(1), 16)
            pending = not (low <= ufds < high)
            if pending and returned is not None:
                stretches.append((returned, t - returned))
        elif pending:
            returned, pending = t, None
    return stretches


def summary(name, stretches):
    lengths = sorted(s for _, s in stretches)
    if not lengths:
        return f"{name:<34} {'-':>6}"
    p95 = lengths[min(len(lengths) - 1, int(round(0.95 * (len(lengths) - 1))))]
    return (f"{name:<34} {len(lengths):>6} {1000 * lengths[-1]:>9.1f} "
            f"{1000 * statistics.median(lengths):>9.2f} {1000 * p95:>9.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default=os.path.join(ROOT, "build/bin/zorvik5"))
    parser.add_argument("--rounds", type=int, default=3, help="times each gesture is repeated")
    parser.add_argument("--keep", action="store_true", help="keep the trace and logs")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "perf"):
        if not shutil.which(tool):
            raise SystemExit(f"ui-stalls: {tool} is missing")

    tmp = tempfile.mkdtemp(prefix="ui-stalls-")
    procs = []
    try:
        xvfb, display = start_display(tmp, WIDTH, HEIGHT, "ui-stalls")
        procs.append(xvfb)
        tiles, url = start_tiles("ui-stalls")
        procs.append(tiles)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                   XDG_CACHE_HOME=os.path.join(tmp, "cache"))
        app = subprocess.Popen([args.app, "--tile-url", url], env=env,
                               stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(tmp, "app.log"), "w"))
        procs.append(app)
        window = app_window(display, app.pid, "ui-stalls")
        xdotool(display, "windowmove", window, 0, 0)
        xdotool(display, "windowsize", window, WIDTH, HEIGHT)
        time.sleep(3)  # data loaded, the first tiles in
        stack = stack_range(app.pid)

        perf_data = os.path.join(tmp, "polls.data")
        perf = subprocess.Popen(["perf", "record", "-q", "-k", "CLOCK_MONOTONIC", "-t", str(app.pid),
                                 "-o", perf_data] + [a for e in EVENTS for a in ("-e", e)],
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, "perf.log"), "w"))
        time.sleep(1.0)
        cx, cy = WIDTH // 2, HEIGHT // 2 + 30
        gestures = [("hover across municipalities", lambda: hover(cx, cy)),
                    ("drag", lambda: drag(cx - 240, cy - 90)),
                    ("wheel zoom across levels", lambda: wheel(cx, cy)),
                    ("rotation", lambda: rotate(cx, cy)),
                    ("window resize", lambda: resize(window))]
        windows = {name: [] for name, _ in gestures}
        for _ in range(args.rounds):
            for name, steps in gestures:
                start = time.monotonic()
                xdotool(display, *steps())
                end = time.monotonic() + SETTLE_SECONDS
                time.sleep(SETTLE_SECONDS)
                windows[name].append((start, end))
        perf.send_signal(signal.SIGINT)
        perf.wait(timeout=60)
        if app.poll() is not None:
            raise SystemExit("ui-stalls: the app ended during the run")

        stretches = stretches_of(perf_data, app.pid, stack)
        print(f"UI thread busy stretches, {WIDTH}x{HEIGHT}, {args.rounds} round(s), "
              f"{os.cpu_count()} cores here, affinity {len(os.sched_getaffinity(0))}, "
              f"load {os.getloadavg()[0]:.1f}")
        print(f"{'gesture':<34} {'count':>6} {'max ms':>9} {'median ms':>9} {'p95 ms':>9}")
        for name, _ in gestures:
            mine = [s for s in stretches if any(a <= s[0] < b for a, b in windows[name])]
            print(summary(name, mine))
        if args.keep:
            print(f"trace and logs kept in {tmp}")
    finally:
        stop_all(procs)
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
