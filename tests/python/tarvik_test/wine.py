"""Windows programs of the build under Wine, for the tests: started through wine_run.sh with the
tool's log switched on and kept in a file, and their windows found on the prefix's X server."""
import contextlib
import glob
import json
import os
import select
import subprocess
import time

from tarvik_test import places
from tarvik_test.checks import TIMEOUT, fail, need_tools, wait_until
from tarvik_test.portable import portable_copy
from tarvik_test.processes import scratch_folder, stop_process
from tarvik_test.x11 import (CAPTION, expect_title, geometry, screenshot, window_titles,
                             xdotool)

# Wine's first start of a program in a prefix is slow on a busy machine.
WINE_TIMEOUT = 3 * TIMEOUT


def prefix_display(wine_run):
    """The X server of the prefix (Xvfb -noreset, started with it): every program of a prefix
    shows on the one X server its desktop process first met."""
    r = subprocess.run([wine_run, "--display"], capture_output=True, text=True, timeout=10)
    display = r.stdout.strip()
    if r.returncode != 0 or len(display) < 2:
        fail("the Wine prefix has no X server (the wine_prefix fixture starts one)")
    return display


def local_app_data(wine_run):
    """The prefix's %LOCALAPPDATA% as a Linux path: its one user's AppData/Local."""
    prefix = subprocess.run([wine_run, "--prefix"], capture_output=True, text=True,
                            check=True, timeout=10).stdout.strip()
    found = [d for d in glob.glob(os.path.join(prefix, "drive_c/users/*/AppData/Local"))
             if "/Public/" not in d]
    if len(found) != 1:
        fail(f"no single user's AppData/Local in the prefix {prefix}: {found}")
    return found[0]


def windows_path(path):
    """A Linux path as Windows programs under Wine name it: on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _line_with(text, parts):
    """The first line of text that holds every part, in order, or None."""
    for line in text.splitlines():
        at = 0
        for part in parts:
            at = line.find(part, at)
            if at < 0:
                break
            at += len(part)
        else:
            return line
    return None


class WineProgram:
    """One Windows program under Wine; its standard output and error go to a log file.
    timeout: how long its waits (expect_log) last."""

    def __init__(self, wine_run, exe, args, env, work, timeout=WINE_TIMEOUT):
        self.exe, self.timeout = exe, timeout
        self.log_path = os.path.join(work, os.path.basename(exe) + ".log")
        env = dict(env, QT_LOGGING_RULES="tarvik.*=true", QT_FORCE_STDERR_LOGGING="1")
        env.pop("QT_QPA_PLATFORM", None)
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen([os.path.abspath(wine_run), exe, *args], env=env,
                                         stdout=log, stderr=subprocess.STDOUT,
                                         cwd=os.path.dirname(exe))

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def ended(self):
        return self.proc.poll() is not None

    def mark(self):
        """Where the log ends now: expect_log(since=...) looks only at what comes after."""
        return len(self.log())

    def expect_log(self, *parts, what, since=0):
        """Waits until one line of the log holds every part, in order; that line."""
        def logged():
            line = _line_with(self.log()[since:], parts)
            if line is None and self.ended():
                fail(f"{what} (the program ended); the program's log:\n{self.log()}")
            return line

        line = wait_until(logged, self.timeout, lambda: f"{what}; the program's log:\n"
                          f"{self.log()}", interval=0.1)
        print("log: " + line.strip())
        return line

    def stop(self):
        stop_process(self.proc)


def start_portable(wine_run, exe, args, env, work, config_ini=None, timeout=WINE_TIMEOUT):
    """Starts a portable copy of exe in work/portable, so that config.ini beside it is the
    test's; config_ini: its bytes to start with (none: no file)."""
    copy = portable_copy(exe, work, "portable", config_ini)
    return WineProgram(wine_run, copy.exe, args, env, work, timeout)


def find_window_by_title(env, title, program):
    """The mapped window whose title is exactly title, found within the program's timeout."""
    def mapped():
        r = xdotool(env, "search", "--onlyvisible", "--name", title)
        for window in r.stdout.split() if r.returncode == 0 else []:
            if window_titles(env, window)[0] == title:
                return window
        if program.ended():
            fail(f"the program ended ({program.proc.returncode}) before its window showed; "
                 f"its log:\n{program.log()}")
        return None

    return wait_until(mapped, program.timeout, lambda: f"no window {title!r} appeared; the "
                      f"program's log:\n{program.log()}", interval=0.05)


@contextlib.contextmanager
def portable_window(wine_run, exe, args, config_ini=None, timeout=WINE_TIMEOUT):
    """Starts a portable copy of the window (tarvik.exe) on the prefix's X server and waits until
    it is mapped with its exact caption; yields (program, X window id, environment) and stops
    the program and removes its folder afterwards. config_ini: see start_portable; timeout:
    how long every wait for the program lasts."""
    need_tools("Xvfb", "xdotool", "xprop")
    with scratch_folder() as work:
        env = dict(os.environ, DISPLAY=prefix_display(wine_run))
        program = None
        try:
            program = start_portable(wine_run, exe, args, env, work, config_ini, timeout)
            window = find_window_by_title(env, CAPTION, program)
            expect_title(env, window, CAPTION, "under Wine")
            yield program, window, env
        finally:
            if program is not None:
                program.stop()


def client_origin(env, window):
    """Where the client area starts in the X window, which holds the client area alone when
    the window frame is left to a window manager, or Wine's own frame around it too."""
    _, _, width, height = geometry(env, window)
    border = max(0, (width - places.CLIENT_SIZE[0]) // 2)
    caption = max(0, height - places.CLIENT_SIZE[1] - border)
    return border, caption


def click_control(env, window, name):
    """Clicks the middle of a control of the client area (places.DESIGNED) in the X window."""
    x, y = client_origin(env, window)
    middle = places.middle(name)
    return xdotool(env, "mousemove", "--window", window, str(middle[0] + x),
                   str(middle[1] + y), "click", "1")


def dark_pixels(env, window, box):
    """How many pixels of the window inside box (left, top, right, bottom in the client area)
    are dark now: the strokes of drawn text."""
    _, _, width, _ = geometry(env, window)
    picture = screenshot(env, window, depth=8)
    x0, y0 = client_origin(env, window)
    left, top, right, bottom = box
    count = 0
    for y in range(top + y0, bottom + y0):
        for x in range(left + x0, right + x0):
            at = 3 * (y * width + x)
            count += 1 if sum(picture[at:at + 3]) < 3 * 128 else 0
    return count


class PipeRelay:
    """The emulator's end of a named pipe: tarvik-pipe-relay.exe NAME under Wine holds the pipe
    (\\\\.\\pipe\\NAME) and relays its lines to and from its standard input and output."""

    def __init__(self, wine_run, exe, name, env):
        self.proc = subprocess.Popen([wine_run, exe, name], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.buf = b""

    def line(self, timeout=WINE_TIMEOUT):
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            ready = select.select([fd], [], [], max(0.0, left))[0] if left > 0 else []
            chunk = os.read(fd, 4096) if ready else b""
            if not chunk:
                return None
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode()

    def next_line(self, timeout=WINE_TIMEOUT):
        """The next object the window sent through the pipe, or None when none came within
        timeout (as the emulator's end on Linux answers)."""
        line = self.line(timeout)
        return None if line is None else json.loads(line)

    def send(self, obj):
        self.proc.stdin.write((json.dumps(obj) + "\n").encode())
        self.proc.stdin.flush()

    def close(self):
        self.proc.stdin.close()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)
