#!/usr/bin/env python3
"""End to end: the real tarvik window under Xvfb with two emulated displays of their own serial
numbers (the emulator's "serial" field), walked through the choice between them as
tarvik_test.two_displays tells.

Usage: window_two_displays.py TARVIK
"""
import sys

from tarvik_test import two_displays
from tarvik_test.checks import fail, need_tools
from tarvik_test.sessions import window_with_emulator


def main():
    tarvik = sys.argv[1]
    need_tools("Xvfb", "xdotool")
    with window_with_emulator(tarvik) as session:
        driver = two_displays.WindowDriver(session.env, session.window)
        two_displays.chosen_by_serial(two_displays.Steps(driver, session.emulator))
        if session.tool.ended():
            fail("the tool ended: " + session.tool.end_report())
        print("PASS: the window talked to the display chosen by its serial number")


if __name__ == "__main__":
    main()
