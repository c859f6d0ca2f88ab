#!/usr/bin/env python3
"""End to end: the real tarvik window under Xvfb with two emulated displays of their own serial
numbers (the emulator's "serial" field).

The window talks to the last display listed; the drop-down list in the connection panel's place
picks the other one with the mouse and the keyboard, and "Read settings" then goes to it. The
pick holds while the chosen display is away (the other one is talked to meanwhile) and comes
back when a display of its serial is plugged in again under another emulator id.
"""
import sys
import time

from tarvik_test import emulator as display
from tarvik_test import places
from tarvik_test.checks import TIMEOUT, fail, need_tools
from tarvik_test.sessions import window_with_emulator
from tarvik_test.x11 import click, xdotool

# The connection panel, where the list of displays lies: the status bar's panel 1, which starts
# 400 pixels in (after panel 0) and is 148 x 20 inside its frame.
CONNECTION_PANEL = (places.place("StatusBar")[0] + 400 + 74, places.place("StatusBar")[1] + 12)


def plug(emulator, device_id, serial):
    emulator.send(display.plug(device_id, serial=serial))
    time.sleep(1.0)


def read_goes_to(env, window, emulator, device_id):
    """Clicks "Read settings" and checks that its frame went to device_id, and only there."""
    click(env, window, places.middle(places.READ_SETTINGS))
    msg = emulator.next_line(TIMEOUT)
    if msg != display.command(display.READ_SETTINGS, device_id):
        fail(f"Read settings should have gone to {device_id}; the emulator heard {msg}")
    extra = emulator.next_line(0.5)
    if extra is not None:
        fail(f"a second output line after one click: {extra}")
    print("Read settings went to", device_id)


def pick_first_entry(env, window):
    """Opens the list with a click on the connection panel and takes its first entry with the
    keyboard."""
    click(env, window, CONNECTION_PANEL)
    time.sleep(0.5)
    xdotool(env, "key", "Home", "Return")
    time.sleep(0.5)


def main():
    tarvik = sys.argv[1]
    need_tools("Xvfb", "xdotool")
    with window_with_emulator(tarvik) as session:
        env, emulator, tool, window = session.env, session.emulator, session.tool, session.window
        plug(emulator, "d1", "SN-A")
        plug(emulator, "d2", "SN-B")
        read_goes_to(env, window, emulator, "d2")  # the last one listed, as with no choice
        pick_first_entry(env, window)
        read_goes_to(env, window, emulator, "d1")
        emulator.send(display.unplug("d1"))
        time.sleep(1.0)
        read_goes_to(env, window, emulator, "d2")
        plug(emulator, "d3", "SN-A")  # the chosen serial again, listed last
        plug(emulator, "d4", "SN-C")  # and one more after it: the choice still wins
        read_goes_to(env, window, emulator, "d3")
        if tool.ended():
            fail("the tool ended: " + tool.end_report())
        print("PASS: the window talked to the display chosen by its serial number")


if __name__ == "__main__":
    main()
