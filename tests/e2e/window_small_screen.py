#!/usr/bin/env python3
"""End to end: the real tarvik window on a screen too small for it. A 1366 x 768 screen at
QT_SCALE_FACTOR=1.5 leaves 910 x 512 of Qt's pixels, less than the window's 665 x 537: the
window must fit the screen and show its controls in a scroll area, and a person must be able to
scroll the status bar into view, read the connection state's hint and switch the language.

Xvfb runs without a window manager: the window stands where it asks to. All the positions below
are the X server's pixels (1.5 of Qt's).
"""
import os
import sys
import time

from tarvik_test import emulator as display
from tarvik_test import places
from tarvik_test.checks import fail, need_tools, poll
from tarvik_test.emulator import Emulator
from tarvik_test.portable import portable_copy
from tarvik_test.processes import Program, scratch_folder
from tarvik_test.x11 import (CAPTION, geometry, screenshot, session_env, visible_windows,
                             wait_for_window, xdotool, xvfb)

SCREEN = (1366, 768)
SCALE = 1.5


def px(logical):
    """Qt's pixels to the X server's."""
    return str(int(logical * SCALE))


def tooltip_shown(env, program, main_window):
    """Whether the connection state's access hint comes up within 10 s."""
    def long_tooltip():
        others = [w for w in visible_windows(env, program.pid) if w != main_window]
        # The access hint is one long line; the tooltips of the other controls are short.
        return any(geometry(env, w)[2] > 600 for w in others)

    return poll(long_tooltip, 10)


def connection_state_reached(env, program, window, bar_middle, when):
    xdotool(env, "mousemove", "--window", window, px(475), px(bar_middle))
    if not tooltip_shown(env, program, window):
        fail(f"{when}: no tooltip came from the connection state: the status bar is not in view")
    print(f"{when}: the connection state's tooltip came up under the mouse")
    # Away from it, so that the tooltip goes.
    xdotool(env, "mousemove", "--window", window, px(3), px(250))
    time.sleep(1.0)


def main():
    tarvik = os.path.abspath(sys.argv[1])
    need_tools("Xvfb", "xdotool", "xwininfo", "import")
    with scratch_folder() as work, xvfb(f"{SCREEN[0]}x{SCREEN[1]}x24") as x_display:
        copy = portable_copy(tarvik, work,
                             config="[Options]\nScreenTop=0\nScreenLeft=0\nLanguage=1\n")
        emulator = Emulator(work)
        env = session_env(x_display, QT_SCALE_FACTOR=str(SCALE), XDG_CONFIG_HOME=work)
        program = Program([copy.exe, "--emulator", emulator.path], env)
        try:
            emulator.accept()
            window = wait_for_window(env, program, CAPTION)
            scrolled_to_status_bar(env, program, window, emulator)
            program.proc.terminate()
            program.proc.wait(timeout=10)
            written = copy.ini_text()
            if "Language=0\n" not in written:
                fail(f"the language picker was not reached: config.ini holds {written!r}")
            print("PASS: scrolled to the status bar, its connection state and language picker "
                  "used")
        finally:
            program.stop()
            emulator.close()


def scrolled_to_status_bar(env, program, window, emulator):
    time.sleep(0.5)
    left, top, width, height = geometry(env, window)
    print(f"the window stands at {left}, {top}, {width} x {height} on a "
          f"{SCREEN[0]} x {SCREEN[1]} screen")
    if left < 0 or top < 0 or left + width > SCREEN[0] or top + height > SCREEN[1]:
        fail(f"the window ({left}, {top}, {width} x {height}) does not fit the screen")

    # A display whose node may not be written: the connection state says "Disconnected"
    # and its tooltip tells how to grant access.
    emulator.send(display.plug(read_write=False))
    time.sleep(1.0)
    # Tooltips show in the active window: the keyboard's focus makes it so.
    xdotool(env, "windowfocus", "--sync", window)
    # The status bar is the last 24 of the content's 537 rows: scrolled to the end, it
    # ends where the window ends. The connection state: panel 1 (400 to 550).
    bar_middle = height / SCALE - 12

    # By keyboard: Shift+Tab from the first control goes to the last one, the language
    # picker in the status bar, and the content scrolls to it.
    xdotool(env, "key", "shift+Tab")
    time.sleep(0.5)
    connection_state_reached(env, program, window, bar_middle, "after Shift+Tab")
    # By mouse: back to the top, then the wheel over the window's left margin (no control
    # there) scrolls to the end.
    xdotool(env, "mousemove", "--window", window, px(3), px(250))
    pictures = []
    for button in ("4", "5"):
        for _ in range(10):
            xdotool(env, "click", button)
        time.sleep(0.5)
        pictures.append(screenshot(env, window, form="png"))
    if pictures[0] == pictures[1]:
        fail("the mouse wheel did not scroll the window's content")
    shot = os.environ.get("TARVIK_SMALL_SCREEN_SHOT")
    if shot:
        with open(shot, "wb") as f:
            f.write(pictures[1])
    connection_state_reached(env, program, window, bar_middle, "after the mouse wheel")
    # The language picker, in the status bar scrolled into view.
    xdotool(env, "mousemove", "--window", window,
            px(places.middle(places.LANGUAGE_PICKER)[0]), px(bar_middle), "click", "1")
    time.sleep(0.5)
    xdotool(env, "key", "Home", "Return")
    time.sleep(0.5)


if __name__ == "__main__":
    main()
