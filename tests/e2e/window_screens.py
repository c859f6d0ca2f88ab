#!/usr/bin/env python3
"""End to end: where the real tarvik window opens under Xvfb with xrandr monitors, against the
position config.ini remembers; and config.ini written when SIGTERM ends the window.

Xvfb runs without a window manager, so the place the X server gives the window (xwininfo) is
the one the window asked for. Each start runs a copy of the executable in a folder of its own,
so config.ini beside it is the test's.
"""
import os
import signal
import sys
import time

from tarvik_test import places
from tarvik_test.checks import fail, need_tools
from tarvik_test.portable import portable_copy
from tarvik_test.processes import Program, run, scratch_folder
from tarvik_test.x11 import CAPTION, click, geometry, session_env, wait_for_window, xdotool, xvfb

# Xvfb's frame buffer holds two monitors of 1024 x 768 side by side.
FRAME_BUFFER = "2048x768x24"
LEFT = ("left", "1024/270x768/203+0+0")
RIGHT = ("right", "1024/270x768/203+1024+0")
SMALL = ("small", "640/170x480/127+0+0")

# A panel 30 pixels high along the top of the left monitor, as a desktop announces it
# (_NET_WORKAREA on the root window: left, top, width, height).
TOP_PANEL = "0, 30, 1024, 738"

# (what the row shows, the monitors, the remembered left and top, where the window must open,
# the work area or None)
PLACES = [
    ("a position that fits", [LEFT], (200, 100), (200, 100), None),
    ("off every screen", [LEFT], (-3000, 5000), (0, 231), None),
    ("partly off the screen", [LEFT], (900, 100), (359, 100), None),
    ("under a panel", [LEFT], (100, 5), (100, 30), TOP_PANEL),
    ("across two monitors", [LEFT, RIGHT], (900, 100), (900, 100), None),
    ("on the second monitor", [LEFT, RIGHT], (1200, 100), (1200, 100), None),
    ("on a monitor that is gone", [LEFT], (1200, 100), (359, 100), None),
    ("a screen smaller than the window", [SMALL], (100, 100), (0, 0), None),
]


def set_work_area(env, area):
    if area is None:
        run(env, "xprop", "-root", "-remove", "_NET_WORKAREA")
    else:
        run(env, "xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", area)


def set_monitors(env, monitors):
    """Replaces the X server's monitors with the given ones (xrandr --delmonitor/--setmonitor)."""
    listed = run(env, "xrandr", "--listmonitors").stdout.splitlines()[1:]
    for line in listed:
        name = line.split()[1].lstrip("+*")
        run(env, "xrandr", "--delmonitor", name)
    for i, (name, geo) in enumerate(monitors):
        r = run(env, "xrandr", "--setmonitor", name, geo, "screen" if i == 0 else "none")
        if r.returncode != 0:
            fail(f"xrandr --setmonitor {name} {geo}: {r.stderr.strip()}")
    now = [line.split()[1].lstrip("+*")
           for line in run(env, "xrandr", "--listmonitors").stdout.splitlines()[1:]]
    if now != [name for name, _ in monitors]:
        fail(f"the X server lists the monitors {now}, not {[n for n, _ in monitors]}")


def terminate(program):
    """SIGTERM, and the exit status once the program has ended."""
    program.proc.send_signal(signal.SIGTERM)
    try:
        return program.proc.wait(timeout=10)
    except Exception:
        fail("the window did not end within 10 s of SIGTERM")


def ini(top, left, language=1):
    return f"[Options]\nScreenTop={top}\nScreenLeft={left}\nLanguage={language}\n"


def opens_at(tarvik, env, work, row):
    name, monitors, (left, top), expected, work_area = row
    set_monitors(env, monitors)
    set_work_area(env, work_area)
    copy = portable_copy(tarvik, work, f"place-{PLACES.index(row)}", ini(top, left))
    program = Program([copy.exe, "--simulate"], env)
    try:
        window = wait_for_window(env, program, CAPTION)
        time.sleep(0.3)
        at = geometry(env, window)[:2]
        if at != expected:
            fail(f"{name}: remembered {left}, {top}; the window opened at {at}, not {expected}")
        status = terminate(program)
        if status != 0:
            fail(f"{name}: SIGTERM did not close the window; " + program.end_report())
        written = ini(expected[1], expected[0])
        if copy.ini_text() != written:
            fail(f"{name}: after SIGTERM config.ini holds {copy.ini_text()!r}, not {written!r}")
        print(f"{name}: remembered {left}, {top}, opened at {at[0]}, {at[1]}, kept on SIGTERM")
    finally:
        program.stop()


def moved_then_terminated(tarvik, env, work):
    """A window moved and switched to Polish, then ended by SIGTERM, stores what a close by
    its close box stores."""
    set_monitors(env, [LEFT])
    set_work_area(env, None)
    copy = portable_copy(tarvik, work, "moved", ini(100, 200))
    program = Program([copy.exe, "--simulate"], env)
    try:
        window = wait_for_window(env, program, CAPTION)
        xdotool(env, "windowmove", "--sync", window, "150", "60")
        # The picker in the status bar: the first entry is Polish.
        click(env, window, places.middle(places.LANGUAGE_PICKER))
        time.sleep(0.5)
        xdotool(env, "key", "Home", "Return")
        time.sleep(0.5)
        status = terminate(program)
        if status != 0:
            fail("SIGTERM did not close the moved window; " + program.end_report())
        if copy.ini_text() != ini(60, 150, 0):
            fail(f"after a move, a switch to Polish and SIGTERM config.ini holds "
                 f"{copy.ini_text()!r}")
        print("moved to 150, 60 and switched to Polish: SIGTERM stored both")
    finally:
        program.stop()


def main():
    tarvik = os.path.abspath(sys.argv[1])
    need_tools("Xvfb", "xrandr", "xprop", "xdotool", "xwininfo")
    with scratch_folder() as work, xvfb(FRAME_BUFFER) as display:
        env = session_env(display, XDG_CONFIG_HOME=os.path.join(work, "config"))
        for row in PLACES:
            opens_at(tarvik, env, work, row)
        moved_then_terminated(tarvik, env, work)
        print("PASS: the window opens on a screen and SIGTERM keeps its settings")


if __name__ == "__main__":
    main()
