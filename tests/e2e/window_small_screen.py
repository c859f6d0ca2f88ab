#!/usr/bin/env python3
"""End to end: the real tarvik window on a screen too small for it. A 1366 x 768 screen at
QT_SCALE_FACTOR=1.5 leaves 910 x 512 of Qt's pixels, less than the window's 665 x 537: the
window must fit the screen and show its controls in a scroll area, and a person must be able to
scroll the status bar into view, read the connection state's hint and switch the language.

Xvfb runs without a window manager: the window stands where it asks to. All the positions below
are the X server's pixels (1.5 of Qt's).
"""
import os
import shutil
import sys
import subprocess
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emulator_socket import Emulator  # noqa: E402
from x11_session import (CAPTION, Program, fail, geometry, portable_copy,  # noqa: E402
                         session_env, start_xvfb, visible_windows, wait_for_window, xdotool)

SCREEN = (1366, 768)
SCALE = 1.5


def px(logical):
    """Qt's pixels to the X server's."""
    return str(int(logical * SCALE))


def tooltip_shown(env, program, main_window):
    """Whether the connection state's access hint comes up within 10 s."""
    deadline = time.time() + 10
    while time.time() < deadline:
        others = [w for w in visible_windows(env, program.pid) if w != main_window]
        # The access hint is one long line; the tooltips of the other controls are short.
        if any(geometry(env, w)[2] > 600 for w in others):
            return True
        time.sleep(0.2)
    return False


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
    for tool in ("Xvfb", "xdotool", "xwininfo", "import"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")
    work = tempfile.mkdtemp()
    exe = portable_copy(tarvik, work, "[Options]\nScreenTop=0\nScreenLeft=0\nLanguage=1\n")
    ini = os.path.join(os.path.dirname(exe), "config.ini")
    emulator = Emulator(work)
    xvfb, display = start_xvfb("-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24")
    env = session_env(display, QT_SCALE_FACTOR=str(SCALE), XDG_CONFIG_HOME=work)
    program = Program([exe, "--emulator", emulator.path], env)
    try:
        emulator.accept()
        window = wait_for_window(env, program, CAPTION)
        time.sleep(0.5)
        left, top, width, height = geometry(env, window)
        print(f"the window stands at {left}, {top}, {width} x {height} on a "
              f"{SCREEN[0]} x {SCREEN[1]} screen")
        if left < 0 or top < 0 or left + width > SCREEN[0] or top + height > SCREEN[1]:
            fail(f"the window ({left}, {top}, {width} x {height}) does not fit the screen")

        # A display whose node may not be written: the connection state says "Disconnected"
        # and its tooltip tells how to grant access.
        emulator.send({"type": "plug", "id": "d1", "product": "Orvalin", "vendor_id": 4660,
                       "product_id": 22136, "input_report_length": 65,
                       "output_report_length": 65, "read_write": False})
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
            pictures.append(run_import(env, window))
        if pictures[0] == pictures[1]:
            fail("the mouse wheel did not scroll the window's content")
        shot = os.environ.get("TARVIK_SMALL_SCREEN_SHOT")
        if shot:
            with open(shot, "wb") as f:
                f.write(pictures[1])
        connection_state_reached(env, program, window, bar_middle, "after the mouse wheel")
        # The language picker: 115 from the bar's right end, 2 below its top, 100 x 22.
        xdotool(env, "mousemove", "--window", window, px(600), px(bar_middle), "click", "1")
        time.sleep(0.5)
        xdotool(env, "key", "Home", "Return")
        time.sleep(0.5)
        program.proc.terminate()
        program.proc.wait(timeout=10)
        with open(ini) as f:
            written = f.read()
        if "Language=0\n" not in written:
            fail(f"the language picker was not reached: config.ini holds {written!r}")
        print("PASS: scrolled to the status bar, its connection state and language picker used")
    finally:
        program.stop()
        emulator.close()
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


def run_import(env, window):
    """A PNG picture of the window, for a person to look at."""
    return subprocess.run(["import", "-window", window, "png:-"], env=env, capture_output=True,
                          timeout=20).stdout


if __name__ == "__main__":
    main()
