"""An X server (Xvfb) for the end-to-end tests, and what the tests ask it about windows."""
import os
import re
import select
import subprocess
import sys
import time

TIMEOUT = 20.0


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def start_xvfb():
    """Starts Xvfb on a display number it picks itself (-displayfd), so that tests running at
    the same time never share or race for one server."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    deadline = time.time() + 10
    while not number.endswith(b"\n") and time.time() < deadline:
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.time()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        proc.kill()
        fail("Xvfb did not start")
    return proc, ":" + number.strip().decode()


def run(env, *args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=10)


def xdotool(env, *args):
    return run(env, "xdotool", *args)


def visible_windows(env, pid):
    """The mapped windows of a process, as the X server knows them."""
    r = xdotool(env, "search", "--onlyvisible", "--pid", str(pid))
    return r.stdout.split() if r.returncode == 0 else []


def find_window(env, pid, title=None):
    """The first mapped window of the process (with that exact title, when one is given), or
    None with what the process showed when none came within TIMEOUT."""
    deadline = time.time() + TIMEOUT
    seen = []
    while time.time() < deadline:
        seen = visible_windows(env, pid)
        for window in seen:
            if title is None or window_titles(env, window)[0] == title:
                return window, []
        time.sleep(0.2)
    return None, [window_titles(env, w) for w in seen]


def wait_for_window(env, pid, title=None):
    window, shown = find_window(env, pid, title)
    if window is None:
        fail(f"no window {title!r} of process {pid} appeared; its windows show {shown}")
    return window


def _xprop_text(line):
    # _NET_WM_NAME(UTF8_STRING) = "text"; xprop escapes quotes and backslashes.
    m = re.match(r'^[A-Z_]+\([A-Z_0-9]+\) = "(.*)"$', line)
    if m is None:
        return None
    return re.sub(r'\\(.)', r'\1', m.group(1))


def window_titles(env, window):
    """(_NET_WM_NAME, WM_NAME) as the X server holds them; None for a property not set."""
    r = run(env, "xprop", "-id", window, "_NET_WM_NAME", "WM_NAME")
    lines = r.stdout.splitlines()
    found = {}
    for line in lines:
        name = line.split("(", 1)[0]
        found[name] = _xprop_text(line)
    return found.get("_NET_WM_NAME"), found.get("WM_NAME")


def expect_title(env, window, title, when):
    titles = window_titles(env, window)
    if titles != (title, title):
        fail(f"{when}: the window system shows {titles}, expected {title!r} in both")
    print(f"{when}: title {title!r}")


def geometry(env, window):
    """(left, top, width, height) of the window on the screen."""
    r = run(env, "xwininfo", "-id", window)
    values = {}
    for line in r.stdout.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def placed_by_program(env, window):
    """The position the window asks the window manager for (WM_NORMAL_HINTS), or None when it
    leaves its place to the window manager."""
    r = run(env, "xprop", "-id", window, "WM_NORMAL_HINTS")
    for line in r.stdout.splitlines():
        m = re.match(r"^\s*(user|program) specified location: (-?\d+), (-?\d+)$", line)
        if m:
            return int(m.group(2)), int(m.group(3))
    return None


def screenshot(env, window):
    r = subprocess.run(["import", "-window", window, "rgb:-"], env=env, capture_output=True,
                       timeout=20)
    if r.returncode != 0:
        fail("import could not take a picture of the window")
    return r.stdout
