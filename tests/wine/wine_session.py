"""Windows programs of the build under Wine, for the tests: started through wine_run.sh with the
tool's log switched on and kept in a file, and their windows found on the X server."""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time

from x11_session import (CAPTION, TIMEOUT, expect_title, fail, geometry, stop_process,
                         window_titles, xdotool)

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


class Program:
    """One Windows program under Wine; its standard output and error go to a log file."""

    def __init__(self, wine_run, exe, args, env, work):
        self.exe = exe
        self.log_path = os.path.join(work, os.path.basename(exe) + ".log")
        env = dict(env, QT_LOGGING_RULES="tarvik.*=true", QT_FORCE_STDERR_LOGGING="1")
        env.pop("QT_QPA_PLATFORM", None)
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen([os.path.abspath(wine_run), exe, *args], env=env, stdout=log,
                                         stderr=subprocess.STDOUT,
                                         cwd=os.path.dirname(exe))

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def mark(self):
        """Where the log ends now: expect_log(since=...) looks only at what comes after."""
        return len(self.log())

    def expect_log(self, *parts, what, since=0):
        """Waits until one line of the log holds every part, in order."""
        deadline = time.time() + WINE_TIMEOUT
        while time.time() < deadline:
            for line in self.log()[since:].splitlines():
                at = 0
                for part in parts:
                    at = line.find(part, at)
                    if at < 0:
                        break
                    at += len(part)
                else:
                    print("log: " + line.strip())
                    return line
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        fail(f"{what}; the program's log:\n{self.log()}")

    def stop(self):
        stop_process(self.proc)


def start_portable(wine_run, exe, args, env, work, config_ini=None):
    """Starts a copy of exe in a folder of its own below work, so that config.ini beside it is
    the test's (a portable folder); config_ini: its bytes to start with (none: no file)."""
    folder = os.path.join(work, "portable")
    os.mkdir(folder)
    shutil.copy2(exe, folder)
    if config_ini is not None:
        with open(os.path.join(folder, "config.ini"), "wb") as f:
            f.write(config_ini)
    return Program(wine_run, os.path.join(folder, os.path.basename(exe)), args, env, work)


def find_window_by_title(env, title, program):
    """The mapped window whose title is exactly title, found within WINE_TIMEOUT."""
    deadline = time.time() + WINE_TIMEOUT
    while time.time() < deadline:
        r = xdotool(env, "search", "--onlyvisible", "--name", title)
        for window in r.stdout.split() if r.returncode == 0 else []:
            if window_titles(env, window)[0] == title:
                return window
        if program.proc.poll() is not None:
            fail(f"the program ended ({program.proc.returncode}) before its window showed; "
                 f"its log:\n{program.log()}")
        time.sleep(0.05)
    fail(f"no window {title!r} appeared; the program's log:\n{program.log()}")


@contextlib.contextmanager
def portable_window(wine_run, exe, args, config_ini=None):
    """Starts a portable copy of the window (tarvik.exe) on the prefix's X server and waits until
    it is mapped with its exact caption; yields (program, X window id, environment) and stops
    the program and removes its folder afterwards. config_ini: see start_portable."""
    for tool in ("Xvfb", "xdotool", "xprop"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")
    work = tempfile.mkdtemp()
    env = dict(os.environ, DISPLAY=prefix_display(wine_run))
    program = None
    try:
        program = start_portable(wine_run, exe, args, env, work, config_ini)
        window = find_window_by_title(env, CAPTION, program)
        expect_title(env, window, CAPTION, "under Wine")
        yield program, window, env
    finally:
        if program is not None:
            program.stop()
        shutil.rmtree(work, ignore_errors=True)


# The window's client area (TFMain) and the middles of "Save settings" and "Read settings" in
# it: GroupBox4 at (8, 0), the buttons at (347, 351) and (494, 351), 141 x 39.
CLIENT_SIZE = (665, 537)
SAVE_SETTINGS = (425, 370)
READ_SETTINGS = (572, 371)


def client_origin(env, window):
    """Where the client area starts in the X window, which holds the client area alone when
    the window frame is left to a window manager, or Wine's own frame around it too."""
    _, _, width, height = geometry(env, window)
    border = max(0, (width - CLIENT_SIZE[0]) // 2)
    caption = max(0, height - CLIENT_SIZE[1] - border)
    return border, caption


def click_point(env, window, point):
    """Where to click a point of the client area (SAVE_SETTINGS, READ_SETTINGS) in the X window."""
    x, y = client_origin(env, window)
    return str(point[0] + x), str(point[1] + y)


def dark_pixels(env, window, box):
    """How many pixels of the window inside box (left, top, right, bottom in the client area)
    are dark now: the strokes of drawn text."""
    _, _, width, _ = geometry(env, window)
    r = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], env=env,
                       capture_output=True, timeout=20)
    if r.returncode != 0:
        fail("import could not take a picture of the window")
    picture = r.stdout
    x0, y0 = client_origin(env, window)
    left, top, right, bottom = box
    count = 0
    for y in range(top + y0, bottom + y0):
        for x in range(left + x0, right + x0):
            at = 3 * (y * width + x)
            r, g, b = picture[at], picture[at + 1], picture[at + 2]
            count += 1 if r + g + b < 3 * 128 else 0
    return count
