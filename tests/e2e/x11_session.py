"""An X server (Xvfb) for the end-to-end tests, and what the tests ask it about windows."""
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 20.0

# The window's caption, exactly as the title bar shows it.
CAPTION = "Tarvik-MODBUS PC - 1.00"
# A session bus address where no bus listens. Without a fixed address, a machine with dbus-x11
# makes every Qt start launch a session bus of its own (seconds for a start as another user), so
# what the tests do would depend on which packages the machine happens to have.
NO_SESSION_BUS = "unix:path=/nonexistent/tarvik-tests/no-session-bus"


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def start_xvfb(*extra_args):
    """Starts Xvfb on a display number it picks itself (-displayfd), so that tests running at
    the same time never share or race for one server. -noreset: without it the server resets
    when its last client leaves (a stopped tool, a short xdotool or xprop call) and drops every
    client still in its handshake, so a program started at that moment dies before it runs."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0",
                             "1024x768x24", "-nolisten", "tcp", *extra_args],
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


def session_env(display, **extra):
    """The environment of a program started on this X server: the display, no forced Qt
    platform, and a fixed session bus address."""
    env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=NO_SESSION_BUS, **extra)
    env.pop("QT_QPA_PLATFORM", None)
    return env


def start_session_bus(work):
    """A private D-Bus session; the accessibility bus and its registry start on demand.

    The accessibility bus's launcher, started by this bus, puts its socket in the runtime
    folder (at-spi/bus), without one in ~/.cache: a folder of this session's own keeps two
    tests that run at once (and any other session of the user) off each other's bus."""
    runtime = tempfile.mkdtemp(prefix="runtime-", dir=work)
    proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                             "--print-address=1"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, cwd=work,
                            env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
    address = proc.stdout.readline().decode().strip()
    if not address:
        proc.kill()
        fail("dbus-daemon did not start")
    return proc, address


def copy_program(program, exe):
    """Copies the program to exe, with the emulator module beside it (as an unpacked folder has
    it: --emulator loads the module from beside the executable)."""
    shutil.copy2(program, exe)
    module = os.path.join(os.path.dirname(os.path.abspath(program)), "tarvik-emulator.so")
    if os.path.exists(module):
        shutil.copy2(module, os.path.dirname(os.path.abspath(exe)))


def portable_copy(tarvik, work, ini_text):
    """A copy of the program in its own folder under work, with the config.ini it finds beside
    it (the place it takes when it may write there); the copy's path."""
    folder = os.path.join(work, "copy")
    os.mkdir(folder)
    exe = os.path.join(folder, "tarvik")
    copy_program(tarvik, exe)
    with open(os.path.join(folder, "config.ini"), "w") as f:
        f.write(ini_text)
    return exe


def stop_process(proc):
    """Asks a started process to end (SIGTERM), and kills it when it has not within 10 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=10)


class Program:
    """A started program whose standard error and exit status the test keeps, so that a start
    that dies is reported at once with what it said, instead of being waited for."""

    def __init__(self, command, env):
        self.command = list(command)
        self.errors = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(self.command, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self.errors)

    @property
    def pid(self):
        return self.proc.pid

    def ended(self):
        return self.proc.poll() is not None

    def stderr_text(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def end_report(self):
        """How the program ended and the last lines of its standard error."""
        tail = "\n    ".join(self.stderr_text().splitlines()[-20:]) or "(nothing)"
        return f"it ended with status {self.proc.returncode}; its standard error:\n    {tail}"

    def stop(self):
        stop_process(self.proc)
        self.errors.close()


def run(env, *args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=10)


def xdotool(env, *args):
    return run(env, "xdotool", *args)


def visible_windows(env, pid):
    """The mapped windows of a process, as the X server knows them."""
    r = xdotool(env, "search", "--onlyvisible", "--pid", str(pid))
    return r.stdout.split() if r.returncode == 0 else []


def find_window(env, program, title=None):
    """The first mapped window of the program (with that exact title, when one is given), or
    None with what the program showed when none came within TIMEOUT. Waiting stops as soon as
    the program has ended."""
    deadline = time.time() + TIMEOUT
    seen = []
    while time.time() < deadline and not program.ended():
        seen = visible_windows(env, program.pid)
        for window in seen:
            if title is None or window_titles(env, window)[0] == title:
                return window, []
        time.sleep(0.2)
    return None, [window_titles(env, w) for w in seen]


def wait_for_window(env, program, title=None):
    window, shown = find_window(env, program, title)
    if window is None:
        if program.ended():
            fail(f"no window {title!r}: the program ended before showing it; "
                 + program.end_report())
        fail(f"no window {title!r} of process {program.pid} appeared within {TIMEOUT:.0f} s "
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
