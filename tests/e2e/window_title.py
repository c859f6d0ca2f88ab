#!/usr/bin/env python3
"""End to end: the title bar and the first start of the real tarvik window under Xvfb.

What the window system shows is read from the X server (_NET_WM_NAME and WM_NAME with xprop,
the place with xwininfo), since the platform plugin, not the window, makes the final title.
Each start runs a copy of the executable in a folder of its own, so config.ini beside it is
the test's.
"""
import os
import sys
import time

from tarvik_test import places
from tarvik_test.checks import fail, need_tools
from tarvik_test.portable import portable_copy
from tarvik_test.processes import Program, as_user, scratch_folder
from tarvik_test.x11 import (CAPTION, click, expect_title, geometry, placed_by_program,
                             screenshot, session_env, wait_for_window, xdotool, xvfb)

ERROR_BOX_TITLE = "Tarvik-MODBUS PC"
SERVICE = {"pl": CAPTION + "   WERSJA SERWISOWA !!!", "en": CAPTION + "   SERVICE VERSION !!!"}
NOBODY = 65534


class Tool:
    """One start of a portable copy of the executable."""

    def __init__(self, tarvik, work, name, config=None):
        copy = portable_copy(tarvik, work, name, config)
        self.folder, self.exe = copy.folder, copy.exe
        self.proc = None

    def start(self, env, args=(), user=None):
        command = [self.exe, *args]
        self.proc = Program(command if user is None else as_user(user, command), env)
        return self

    def stop(self):
        if self.proc is not None:
            self.proc.stop()


def pick_language(env, window, key):
    """Opens the picker with a click and takes its first (Home) or last (End) entry."""
    click(env, window, places.middle(places.LANGUAGE_PICKER))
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
    need_tools("Xvfb", "xdotool", "xprop", "xwininfo", "import", "setpriv")
    # The first start runs as another user.
    with scratch_folder(mode=0o755) as work, xvfb() as display:
        env = session_env(display, XDG_CONFIG_HOME=os.path.join(work, "config"))
        first_start_nothing_writable(tarvik, env, work)
        title_through_language_switches(tarvik, env, work)
        service_title(tarvik, env, work)
        print("PASS: the window system shows the caption exactly")


if __name__ == "__main__":
    main()
