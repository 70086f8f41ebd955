"""What the tools that drive the built app under a virtual display share: an Xvfb of their own,
the loopback tile server of tests/support, and the app's window found by its process."""

import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def xdotool_quiet(display, *args):
    """xdotool's output, empty when it fails (a window gone, none found yet)."""
    try:
        return subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=display),
                              check=True, capture_output=True, text=True).stdout
    except subprocess.CalledProcessError:
        return ""


def start_display(tmp, width, height, tool):
    """Xvfb on a display number it picks itself; its process and the display's name."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             f"{width}x{height}x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(tmp, "xvfb.log"), "w"))
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        raise SystemExit(f"{tool}: Xvfb did not start")
    return xvfb, ":" + number


def start_tiles(tool):
    """The loopback tile server on a port of its choosing; its process and its URL template."""
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests/support/tile_server.py"),
                               "--port", "0"], stderr=subprocess.PIPE, text=True)
    line = server.stderr.readline()
    match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not match:
        raise SystemExit(f"{tool}: tile server did not start: {line.strip()}")
    return server, f"http://127.0.0.1:{match.group(1)}/{{z}}/{{x}}/{{y}}.png"


def app_window(display, pid, tool):
    """The window of the app with process `pid`, once it is shown."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for window in xdotool_quiet(display, "search", "--name", "ZORVIK").split():
            if xdotool_quiet(display, "getwindowpid", window).strip() == str(pid):
                return window
        time.sleep(0.1)
    raise SystemExit(f"{tool}: the app's window did not appear")


def stop_all(procs):
    """Ends the processes a tool started, last started first; kills one that will not end."""
    for proc in reversed(procs):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
