#!/usr/bin/env python3
"""End to end: the real tarvik window under a window manager that frames it (openbox), on a
screen with a panel along its bottom edge. The window remembered at the bottom edge of the
screen must open with its frame, and so its status bar, inside the panel's work area.

The panel is a window with a strut (_NET_WM_STRUT_PARTIAL): the window manager takes it off the
work area it announces (_NET_WORKAREA), as under a desktop's real panel.
"""
import os
import sys
import time

from tarvik_test.checks import fail, need_tools, wait_until
from tarvik_test.portable import portable_copy
from tarvik_test.processes import Program, run, scratch_folder
from tarvik_test.x11 import CAPTION, geometry, session_env, wait_for_window, xdotool, xvfb

SCREEN = (1024, 768)
PANEL_HEIGHT = 30
WORK_AREA = (0, 0, SCREEN[0], SCREEN[1] - PANEL_HEIGHT)


def root_property(env, name):
    return run(env, "xprop", "-root", name).stdout.strip()


def start_panel(env, started):
    """A window 30 pixels high whose strut reserves the screen's bottom 30 rows."""
    panel = Program(["xlogo", "-name", "tarvik-test-panel",
                     "-geometry", f"{SCREEN[0]}x{PANEL_HEIGHT}+0+{WORK_AREA[3]}"], env)
    started.append(panel)
    found = []

    def panel_window():
        if panel.ended():
            fail("the panel (xlogo) ended; " + panel.end_report())
        # xlogo names no process id on its window: it is found by its class name.
        found[:] = xdotool(env, "search", "--classname", "tarvik-test-panel").stdout.split()
        return found

    wait_until(panel_window, 20, "the panel's window did not appear")
    window = found[0]
    strut = [0, 0, 0, PANEL_HEIGHT, 0, 0, 0, 0, 0, 0, 0, SCREEN[0] - 1]
    r = run(env, "xprop", "-id", window, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
            "_NET_WM_STRUT_PARTIAL", ", ".join(map(str, strut)))
    if r.returncode != 0:
        fail(f"xprop could not set the panel's strut: {r.stderr.strip()}")
    wanted = "_NET_WORKAREA(CARDINAL) = " + ", ".join(map(str, WORK_AREA))
    wait_until(lambda: root_property(env, "_NET_WORKAREA").startswith(wanted), 20,
               f"the window manager announced no work area {WORK_AREA}")


def frame_extents(env, window):
    """(left, right, top, bottom) of the frame the window manager put around the window."""
    line = run(env, "xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout.strip()
    if "=" not in line:
        return None
    return tuple(int(v) for v in line.split("=", 1)[1].split(","))


def main():
    tarvik = os.path.abspath(sys.argv[1])
    need_tools("Xvfb", "openbox", "xlogo", "xprop", "xwininfo", "xdotool")
    with scratch_folder() as work, xvfb(f"{SCREEN[0]}x{SCREEN[1]}x24") as display:
        # Remembered at the screen's bottom edge, as a window pulled there on a screen without
        # a panel (768 - 537 = 231).
        copy = portable_copy(tarvik, work,
                             config="[Options]\nScreenTop=231\nScreenLeft=100\nLanguage=1\n")
        env = session_env(display, XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work)
        started = []
        try:
            framed_above_panel(copy.exe, env, started)
        finally:
            for p in reversed(started):
                p.stop()


def framed_above_panel(exe, env, started):
    wm = Program(["openbox", "--sm-disable"], env)
    started.append(wm)
    wait_until(lambda: "window id" in root_property(env, "_NET_SUPPORTING_WM_CHECK"), 20,
               "openbox did not start")
    start_panel(env, started)
    program = Program([exe, "--simulate"], env)
    started.append(program)
    window = wait_for_window(env, program, CAPTION)
    time.sleep(1.5)
    extents = frame_extents(env, window)
    left, top, width, height = geometry(env, window)
    print(f"the frame's extents {extents}; the window's inside at {left}, {top}, "
          f"{width} x {height}")
    if not extents or extents[2] == 0:
        fail("openbox put no title bar on the window: the test shows nothing")
    frame_top = top - extents[2]
    frame_bottom = top + height + extents[3]
    # The status bar is the window's last 24 rows.
    if top + height > WORK_AREA[3] or frame_bottom > WORK_AREA[3]:
        fail(f"the window's frame ends at row {frame_bottom} and its status bar at row "
             f"{top + height}, under the panel that starts at row {WORK_AREA[3]}")
    if frame_top < 0:
        fail(f"the window's title bar starts at row {frame_top}, above the screen")
    print(f"PASS: frame from row {frame_top} to {frame_bottom}, status bar ends at row "
          f"{top + height}, above the panel at row {WORK_AREA[3]}")


if __name__ == "__main__":
    main()
