#!/usr/bin/env python3
"""End to end: the real tarvik window under a window manager that frames it (openbox), on a
screen with a panel along its bottom edge. The window remembered at the bottom edge of the
screen must open with its frame, and so its status bar, inside the panel's work area.

The panel is a window with a strut (_NET_WM_STRUT_PARTIAL): the window manager takes it off the
work area it announces (_NET_WORKAREA), as under a desktop's real panel.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_session import (CAPTION, Program, fail, geometry, portable_copy, run,  # noqa: E402
                         session_env, start_xvfb, wait_for_window, xdotool)

SCREEN = (1024, 768)
PANEL_HEIGHT = 30
WORK_AREA = (0, 0, SCREEN[0], SCREEN[1] - PANEL_HEIGHT)


def root_property(env, name):
    return run(env, "xprop", "-root", name).stdout.strip()


def wait_until(what, check):
    deadline = time.time() + 20
    while time.time() < deadline:
        if check():
            return
        time.sleep(0.2)
    fail(f"{what} within 20 s")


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

    wait_until("the panel's window did not appear", panel_window)
    window = found[0]
    strut = [0, 0, 0, PANEL_HEIGHT, 0, 0, 0, 0, 0, 0, 0, SCREEN[0] - 1]
    r = run(env, "xprop", "-id", window, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
            "_NET_WM_STRUT_PARTIAL", ", ".join(map(str, strut)))
    if r.returncode != 0:
        fail(f"xprop could not set the panel's strut: {r.stderr.strip()}")
    wanted = "_NET_WORKAREA(CARDINAL) = " + ", ".join(map(str, WORK_AREA))
    wait_until(f"the window manager announced no work area {WORK_AREA}",
               lambda: root_property(env, "_NET_WORKAREA").startswith(wanted))


def frame_extents(env, window):
    """(left, right, top, bottom) of the frame the window manager put around the window."""
    line = run(env, "xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout.strip()
    if "=" not in line:
        return None
    return tuple(int(v) for v in line.split("=", 1)[1].split(","))


def main():
    tarvik = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "openbox", "xlogo", "xprop", "xwininfo", "xdotool"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")
    work = tempfile.mkdtemp()
    # Remembered at the screen's bottom edge, as a window pulled there on a screen without a
    # panel (768 - 537 = 231).
    exe = portable_copy(tarvik, work, "[Options]\nScreenTop=231\nScreenLeft=100\nLanguage=1\n")
    xvfb, display = start_xvfb("-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24")
    env = session_env(display, XDG_CONFIG_HOME=os.path.join(work, "config"),
                      HOME=work)
    started = []
    try:
        wm = Program(["openbox", "--sm-disable"], env)
        started.append(wm)
        wait_until("openbox did not start",
                   lambda: "window id" in root_property(env, "_NET_SUPPORTING_WM_CHECK"))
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
    finally:
        for p in reversed(started):
            p.stop()
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
