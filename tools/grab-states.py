#!/usr/bin/env python3
"""Whole-screen grabs of the map in five states, each reached with real input, to compare builds.

Starts a virtual display (Xvfb, 1920x1080 logical pixels; 3840x2160 with QT_SCALE_FACTOR=2 for
--scale 2) and the loopback tile server of tests/support; then, for each state, a fresh app with its
own tile cache and settings. Once its data are in and the view fitted to them at the window's first
size, the window is moved to 0,0 and made to fill the screen; then xdotool drives it:

  fitted     the start state
  selection  a click on a southern municipality, below where the card opens
  hover      the pointer resting over a municipality
  rotation   a Ctrl+drag turning the map by 30 degrees about the view's centre
  zoom       the wheel turned in by 14 notches on a point where borders meet

Between and after gestures the pointer rests on the top bar, off the map. After the last input it
waits --settle seconds (tile fades and camera animations end) and grabs with `import -window root`
until two grabs 0.5 s apart agree; it saves STATE.png and notes a state that never kept still, and
run.txt with the app, its source's commit, the scale and the load average.

  python3 tools/grab-states.py --app build/bin/zorvik5 --out /tmp/grabs-before [--scale 2]

Needs Xvfb, xdotool and ImageMagick.
"""

import argparse
import math
import os
import shutil
import subprocess
import tempfile
import time

from virtual_desktop import app_window, start_display, start_tiles, stop_all

WIDTH, HEIGHT = 1920, 1080
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Logical positions in the fitted view.
REST = (960, 30)          # the top bar's empty middle
SELECT = (960, 875)       # a southern municipality, below where the card opens
HOVER = (1030, 727)       # a larger one south-east of it
ZOOM_AT = (959, 667)      # where four borders meet
ROTATE_BY = 30
STATES = ["fitted", "selection", "hover", "rotation", "zoom"]


def run(display, *args):
    return subprocess.run([*map(str, args)], env=dict(os.environ, DISPLAY=display),
                          check=True, capture_output=True, text=True).stdout


def quiet(display, *args):
    try:
        return run(display, *args)
    except subprocess.CalledProcessError:
        return ""


def fill_screen(display, window, scale):
    want = {"Absolute upper-left X": 0, "Absolute upper-left Y": 0,
            "Width": WIDTH * scale, "Height": HEIGHT * scale}
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        run(display, "xdotool", "windowmove", window, 0, 0, "windowsize", window,
            WIDTH * scale, HEIGHT * scale)
        # Not xwininfo's -geometry line: it counts in the size increments Qt hints at ratio 2.
        info = dict(map(str.strip, line.split(": ", 1)) for line in
                    run(display, "xwininfo", "-id", window).splitlines() if ": " in line)
        if all(info.get(key) == str(value) for key, value in want.items()):
            return
        time.sleep(0.2)
    raise SystemExit("grab-states: the window did not take the whole screen")


# Gestures, in logical pixels; at() turns them into the screen's device pixels.
def gestures(at):
    rest = ["mousemove", *at(REST)]
    select = ["mousemove", *at(SELECT), "sleep", 0.3, "click", 1, "sleep", 0.5] + rest
    hover = ["mousemove", *at(HOVER)]
    cx, cy, radius = WIDTH / 2, HEIGHT / 2, 300
    turn = ["mousemove", *at((cx + radius, cy)), "keydown", "ctrl", "mousedown", 1]
    for i in range(1, 31):
        a = math.radians(ROTATE_BY * i / 30)
        turn += ["mousemove", *at((cx + radius * math.cos(a), cy + radius * math.sin(a))),
                 "sleep", 0.016]
    turn += ["sleep", 0.3, "mouseup", 1, "keyup", "ctrl"] + rest
    zoom = ["mousemove", *at(ZOOM_AT)]
    for _ in range(14):
        zoom += ["click", 4, "sleep", 0.06]
    zoom += ["sleep", 0.5] + rest
    return dict(zip(STATES, [[], select, hover, turn, zoom]))


def grab(display, path):
    run(display, "import", "-window", "root", "-depth", "8", "rgb:" + path)
    with open(path, "rb") as f:
        return f.read()


def settled_grab(display, tmp, settle):
    time.sleep(settle)
    raw = os.path.join(tmp, "screen.rgb")
    last = grab(display, raw)
    for _ in range(10):
        time.sleep(0.5)
        now = grab(display, raw)
        if now == last:
            return raw, True
        last = now
    return raw, False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default=os.path.join(ROOT, "build/bin/zorvik5"))
    parser.add_argument("--out", required=True, help="directory for the PNGs")
    parser.add_argument("--scale", type=int, choices=(1, 2), default=1, help="device pixel ratio")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after the last input")
    parser.add_argument("--states", nargs="*", choices=STATES, help="only these states")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xwininfo", "import"):
        if not shutil.which(tool):
            raise SystemExit(f"grab-states: {tool} is missing")
    os.makedirs(args.out, exist_ok=True)
    scale = args.scale

    def at(point):
        return [round(point[0] * scale), round(point[1] * scale)]

    tmp = tempfile.mkdtemp(prefix="grab-states-")
    procs = []
    try:
        xvfb, display = start_display(tmp, WIDTH * scale, HEIGHT * scale, "grab-states")
        procs.append(xvfb)
        tiles, url = start_tiles("grab-states")
        procs.append(tiles)
        steps = gestures(at)
        for state in args.states or STATES:
            home = os.path.join(tmp, state)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       QT_SCALE_FACTOR=str(scale), XDG_CACHE_HOME=os.path.join(home, "cache"),
                       XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_DATA_HOME=os.path.join(home, "data"))
            run(display, "xdotool", "mousemove", *at(REST))
            app = subprocess.Popen([args.app, "--tile-url", url], env=env,
                                   stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(tmp, f"app-{state}.log"), "w"))
            try:
                window = app_window(display, app.pid, "grab-states")
                # The fit to the data comes once, when they are in: let it come at the first size.
                time.sleep(2)
                fill_screen(display, window, scale)
                time.sleep(3)  # the tiles of the larger view in
                if steps[state]:
                    run(display, "xdotool", *steps[state])
                raw, still = settled_grab(display, tmp, args.settle)
                if app.poll() is not None:
                    raise SystemExit(f"grab-states: the app ended during {state}")
                png = os.path.join(args.out, f"{state}.png")
                run(display, "convert", "-size", f"{WIDTH * scale}x{HEIGHT * scale}",
                    "-depth", "8", "rgb:" + raw, png)
                print(f"{state:<10} {png}{'' if still else '  (still changing when grabbed)'}")
            finally:
                app.terminate()
                app.wait(timeout=10)
        commit = quiet(display, "git", "-C", os.path.dirname(os.path.realpath(args.app)),
                       "log", "-1", "--format=%h %cI")
        with open(os.path.join(args.out, "run.txt"), "w") as f:
            f.write(f"app {os.path.realpath(args.app)}\ncommit {commit.strip() or '-'}\n"
                    f"scale {scale}\n"
                    f"load {' '.join(f'{v:.2f}' for v in os.getloadavg())}\n"
                    f"finished {time.strftime('%Y-%m-%d %H:%M:%S UTC', time.gmtime())}\n")
    finally:
        stop_all(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
