"""An X server (Xvfb) for the tests, a private D-Bus session beside it, and what the tests ask
the X server about windows."""
import contextlib
import os
import re
import select
import subprocess
import tempfile
import time

from tarvik_test.checks import TIMEOUT, fail, poll
from tarvik_test.processes import run, stop_process

# The window's caption, exactly as the title bar shows it.
CAPTION = "Tarvik-MODBUS PC - 1.00"
# A session bus address where no bus listens. Without a fixed address, a machine with dbus-x11
# makes every Qt start launch a session bus of its own (seconds for a start as another user), so
# what the tests do would depend on which packages the machine happens to have.
NO_SESSION_BUS = "unix:path=/nonexistent/tarvik-tests/no-session-bus"
# The screen Xvfb makes unless a test asks for another.
DEFAULT_SCREEN = "1024x768x24"


def _read_display_number(read_end, timeout):
    number = b""
    deadline = time.monotonic() + timeout
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        ready = select.select([read_end], [], [], left)[0] if left > 0 else []
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    return number.strip()


def start_xvfb(screen=DEFAULT_SCREEN):
    """Starts Xvfb on a display number it picks itself (-displayfd), so that tests running at
    the same time never share or race for one server; (process, ":N"). -noreset: without it
    the server resets when its last client leaves (a stopped tool, a short xdotool or xprop
    call) and drops every client still in its handshake, so a program started at that moment
    dies before it runs."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                             screen, "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            pass_fds=(write_end,))
    os.close(write_end)
    number = _read_display_number(read_end, 10)
    os.close(read_end)
    if not number.isdigit():
        stop_process(proc)
        fail("Xvfb did not start")
    return proc, ":" + number.decode()


@contextlib.contextmanager
def xvfb(screen=DEFAULT_SCREEN):
    """An X server of the test's own for the with block: its display (":N"). Afterwards the
    server the block started, and only it, is ended."""
    proc, display = start_xvfb(screen)
    try:
        yield display
    finally:
        stop_process(proc)


def session_env(display, **extra):
    """The environment of a program started on this X server: the display, no forced Qt
    platform, and a fixed session bus address (DBUS_SESSION_BUS_ADDRESS in extra replaces
    it)."""
    env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=NO_SESSION_BUS)
    env.update(extra)
    env.pop("QT_QPA_PLATFORM", None)
    return env


@contextlib.contextmanager
def session_bus(work):
    """A private D-Bus session for the with block: its address. The accessibility bus and its
    registry start on demand.

    The accessibility bus's launcher, started by this bus, puts its socket in the runtime
    folder (at-spi/bus), without one in ~/.cache: a folder of this session's own keeps two
    tests that run at once (and any other session of the user) off each other's bus."""
    runtime = tempfile.mkdtemp(prefix="runtime-", dir=work)
    proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                             "--print-address=1"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, cwd=work,
                            env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
    try:
        address = proc.stdout.readline().decode().strip()
        if not address:
            fail("dbus-daemon did not start")
        yield address
    finally:
        stop_process(proc)
        proc.stdout.close()


def xdotool(env, *args):
    return run(env, "xdotool", *args)


def click(env, window, point, button="1"):
    """A click at point (x, y) of the window."""
    return xdotool(env, "mousemove", "--window", window, str(point[0]), str(point[1]),
                   "click", button)


def keys(env, *names):
    """Presses the keys (xdotool's names: "ctrl+o", "Return") one after the other on the
    window that has the keyboard."""
    r = xdotool(env, "key", "--delay", "80", *names)
    if r.returncode != 0:
        fail(f"xdotool could not press {names}: {r.stderr}")


def type_text(env, text):
    """Types text, key by key, into the window that has the keyboard."""
    r = xdotool(env, "type", "--delay", "30", text)
    if r.returncode != 0:
        fail(f"xdotool could not type {text!r}: {r.stderr}")


def give_keyboard(env, window):
    """The window gets the keyboard: on an X server without a window manager nothing else
    gives it."""
    xdotool(env, "windowfocus", "--sync", window)


def visible_windows(env, pid):
    """The mapped windows of a process, as the X server knows them."""
    r = xdotool(env, "search", "--onlyvisible", "--pid", str(pid))
    return r.stdout.split() if r.returncode == 0 else []


def find_window(env, program, title=None, timeout=TIMEOUT):
    """The first mapped window of the program (with that exact title, when one is given), or
    None with what the program showed when none came within timeout. Waiting stops as soon as
    the program has ended."""
    seen, found = [], []

    def shown_or_ended():
        seen[:] = visible_windows(env, program.pid)
        found[:] = [next((w for w in seen if title is None
                          or window_titles(env, w)[0] == title), None)]
        return found[0] is not None or program.ended()

    poll(shown_or_ended, timeout)
    if found and found[0] is not None:
        return found[0], []
    return None, [window_titles(env, w) for w in seen]


def wait_for_window(env, program, title=None, timeout=TIMEOUT):
    window, shown = find_window(env, program, title, timeout)
    if window is None:
        if program.ended():
            fail(f"no window {title!r}: the program ended before showing it; "
                 + program.end_report())
        fail(f"no window {title!r} of process {program.pid} appeared within {timeout:.0f} s "
             f"(it still runs); its windows show {shown}")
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
    found = {}
    for line in r.stdout.splitlines():
        found[line.split("(", 1)[0]] = _xprop_text(line)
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


def screenshot(env, window, form="rgb", depth=None):
    """A picture of the window as the X server shows it, in ImageMagick's form (rgb: its raw
    pixels, png: a file to look at); depth: bits per colour."""
    args = ["import", "-window", window] + (["-depth", str(depth)] if depth else [])
    r = subprocess.run(args + [f"{form}:-"], env=env, capture_output=True, timeout=20)
    if r.returncode != 0:
        fail("import could not take a picture of the window")
    return r.stdout
