#!/usr/bin/env python3
"""End to end: the real tarvik window under Xvfb with two emulated displays of their own serial
numbers (the emulator's "serial" field).

The window talks to the last display listed; the drop-down list in the connection panel's place
picks the other one with the mouse and the keyboard, and "Read settings" then goes to it. The
pick holds while the chosen display is away (the other one is talked to meanwhile) and comes
back when a display of its serial is plugged in again under another emulator id.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emulator_socket import Emulator  # noqa: E402
from window_emulator import find_window  # noqa: E402
from x11_session import TIMEOUT, Program, fail, session_env, start_xvfb, xdotool  # noqa: E402

READ_SETTINGS = "01" + "01" + "00" * 63
# "Read settings": GroupBox4 at (8, 0), the button at (494, 351), 141 x 39.
READ_BUTTON = ("572", "371")
# The connection panel: the status bar at (0, 513), panel 1 at (400, 2), 148 x 20.
CONNECTION_PANEL = ("474", "525")


def plug(emulator, device_id, serial):
    emulator.send({"type": "plug", "id": device_id, "product": "Orvalin", "vendor_id": 4660,
                   "product_id": 22136, "input_report_length": 65, "output_report_length": 65,
                   "serial": serial})
    time.sleep(1.0)


def read_goes_to(env, window, emulator, device_id):
    """Clicks "Read settings" and checks that its frame went to device_id, and only there."""
    xdotool(env, "mousemove", "--window", window, *READ_BUTTON, "click", "1")
    msg = emulator.next_line(TIMEOUT)
    if msg != {"type": "output", "id": device_id, "report": READ_SETTINGS}:
        fail(f"Read settings should have gone to {device_id}; the emulator heard {msg}")
    extra = emulator.next_line(0.5)
    if extra is not None:
        fail(f"a second output line after one click: {extra}")
    print("Read settings went to", device_id)


def pick_first_entry(env, window):
    """Opens the list with a click on the connection panel and takes its first entry with the
    keyboard."""
    xdotool(env, "mousemove", "--window", window, *CONNECTION_PANEL, "click", "1")
    time.sleep(0.5)
    xdotool(env, "key", "Home", "Return")
    time.sleep(0.5)


def main():
    tarvik = sys.argv[1]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")
    work = tempfile.mkdtemp()
    emulator = Emulator(work)
    xvfb, display = start_xvfb()
    env = session_env(display, XDG_CONFIG_HOME=work)
    tool = Program([tarvik, "--emulator", emulator.path], env)
    try:
        emulator.accept()
        window = find_window(env, tool)
        plug(emulator, "d1", "SN-A")
        plug(emulator, "d2", "SN-B")
        read_goes_to(env, window, emulator, "d2")  # the last one listed, as with no choice
        pick_first_entry(env, window)
        read_goes_to(env, window, emulator, "d1")
        emulator.send({"type": "unplug", "id": "d1"})
        time.sleep(1.0)
        read_goes_to(env, window, emulator, "d2")
        plug(emulator, "d3", "SN-A")  # the chosen serial again, listed last
        plug(emulator, "d4", "SN-C")  # and one more after it: the choice still wins
        read_goes_to(env, window, emulator, "d3")
        if tool.ended():
            fail("the tool ended: " + tool.end_report())
        print("PASS: the window talked to the display chosen by its serial number")
    finally:
        tool.stop()
        xvfb.terminate()
        xvfb.wait(timeout=10)
        emulator.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
