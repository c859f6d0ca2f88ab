#!/usr/bin/env python3
"""End to end: the title bar and the first start of the real tarvik window under Xvfb.

What the window system shows is read from the X server (_NET_WM_NAME and WM_NAME with xprop,
the place with xwininfo), since the platform plugin, not the window, makes the final title.
Each start runs a copy of the executable in a folder of its own, so config.ini beside it is
the test's.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_session import (CAPTION, Program, expect_title, fail, geometry,  # noqa: E402
                         placed_by_program, screenshot, session_env, start_xvfb,
                         wait_for_window, xdotool)

ERROR_BOX_TITLE = "Tarvik-MODBUS PC"
SERVICE = {"pl": CAPTION + "   WERSJA SERWISOWA !!!", "en": CAPTION + "   SERVICE VERSION !!!"}
NOBODY = 65534
# The language picker in the status bar: the bar at (0, 513), the picker 115 pixels from its
# right end and 2 below its top, 100 x 22.
PICKER = ("600", "526")


class Tool:
    """One start of a copy of the executable, in a folder of its own."""

    def __init__(self, tarvik, work, name, config=None):
        self.folder = os.path.join(work, name)
        os.mkdir(self.folder)
        self.exe = os.path.join(self.folder, "tarvik")
        shutil.copy2(tarvik, self.exe)
        if config is not None:
            with open(os.path.join(self.folder, "config.ini"), "w") as f:
                f.write(config)
        self.proc = None

    def start(self, env, args=(), as_user=None):
        command = [self.exe, *args]
        if as_user is not None:
            command = ["setpriv", f"--reuid={as_user}", f"--regid={as_user}", "--clear-groups",
                       *command]
        self.proc = Program(command, env)
        return self

    def stop(self):
        if self.proc is not None:
            self.proc.stop()


def pick_language(env, window, key):
    """Opens the picker with a click and takes its first (Home) or last (End) entry."""
    xdotool(env, "mousemove", "--window", window, *PICKER, "click", "1")
    time.sleep(0.5)
    xdotool(env, "key", key, "Return")
    time.sleep(0.5)


def switch_and_check(env, window, key, title, when):
    before = screenshot(env, window)
    pick_language(env, window, key)
    if screenshot(env, window) == before:
        fail(f"{when}: the window looks the same after the pick; the language did not change")
    expect_title(env, window, title, when)


def first_start_nothing_writable(tarvik, env, work):
    """Neither the executable's folder nor the user's may be written: the error box with its
    own title, then the window at the top left corner, in English."""
    ro_config = os.path.join(work, "ro-config")
    os.mkdir(ro_config)
    user = NOBODY if os.geteuid() == 0 else None
    tool = Tool(tarvik, work, "first")
    read_only = 0o555
    for folder in (tool.folder, ro_config):
        os.chmod(folder, read_only)
    try:
        tool.start(dict(env, XDG_CONFIG_HOME=ro_config, HOME=ro_config), ("--simulate",), user)
        box = wait_for_window(env, tool.proc)
        expect_title(env, box, ERROR_BOX_TITLE, "error box of the first start")
        xdotool(env, "key", "--window", box, "Return")
        window = wait_for_window(env, tool.proc, CAPTION)
        expect_title(env, window, CAPTION, "first start")
        time.sleep(0.5)
        left, top, width, height = geometry(env, window)
        if (left, top) != (0, 0):
            fail(f"the first start opened the window at {left}, {top}, not at the top left corner")
        # Without a window manager every window lands at 0, 0; with one, only a position the
        # window asks for keeps it there.
        asked = placed_by_program(env, window)
        if asked != (0, 0):
            fail(f"the window asks the window manager for the place {asked}, not for 0, 0")
        if (width, height) != (665, 537):
            fail(f"the window is {width} x {height}, not 665 x 537")
        if os.path.exists(os.path.join(tool.folder, "config.ini")):
            fail("config.ini appeared in a folder that may not be written")
        print("first start without a writable config.ini: error box, then the window at 0, 0")
    finally:
        tool.stop()


def title_through_language_switches(tarvik, env, work):
    tool = Tool(tarvik, work, "english", config="[Options]\nLanguage=1\n")
    try:
        tool.start(env, ("--simulate",))
        window = wait_for_window(env, tool.proc)
        expect_title(env, window, CAPTION, "English start")
        switch_and_check(env, window, "Home", CAPTION, "after the switch to Polish")
        switch_and_check(env, window, "End", CAPTION, "after the switch back to English")
    finally:
        tool.stop()


def service_title(tarvik, env, work):
    tool = Tool(tarvik, work, "service", config="[Options]\nLanguage=0\n")
    try:
        tool.start(env, ("--simulate", "--service"))
        window = wait_for_window(env, tool.proc)
        expect_title(env, window, SERVICE["pl"], "Polish start with --service")
        switch_and_check(env, window, "End", SERVICE["pl"], "after the switch to English")
    finally:
        tool.stop()
    tool = Tool(tarvik, work, "service-en", config="[Options]\nLanguage=1\n")
    try:
        tool.start(env, ("--simulate", "--service"))
        window = wait_for_window(env, tool.proc)
        expect_title(env, window, SERVICE["en"], "English start with --service")
    finally:
        tool.stop()


def main():
    tarvik = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xdotool", "xprop", "xwininfo", "import", "setpriv"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")
    work = tempfile.mkdtemp()
    os.chmod(work, 0o755)  # the first start runs as another user
    xvfb, display = start_xvfb()
    env = session_env(display, XDG_CONFIG_HOME=os.path.join(work, "config"))
    try:
        first_start_nothing_writable(tarvik, env, work)
        title_through_language_switches(tarvik, env, work)
        service_title(tarvik, env, work)
        print("PASS: the window system shows the caption exactly")
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)
        for root, dirs, _ in os.walk(work):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
