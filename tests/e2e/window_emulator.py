#!/usr/bin/env python3
"""End to end: the real tarvik window under Xvfb, driven through --emulator.

The test listens on a Unix-domain socket as an emulator, starts the tool against it, plugs a
display, clicks "Read settings" with xdotool, and expects the ReadSettings frame to arrive;
then it answers with a contrast report, unplugs the display and closes the window.
"""
import sys
import time

from tarvik_test import emulator as display
from tarvik_test import places
from tarvik_test.checks import TIMEOUT, fail, need_tools
from tarvik_test.sessions import window_with_emulator
from tarvik_test.x11 import click


def main():
    tarvik = sys.argv[1]
    need_tools("Xvfb", "xdotool")
    with window_with_emulator(tarvik) as session:
        env, emulator, tool, window = session.env, session.emulator, session.tool, session.window
        emulator.send(display.plug())
        time.sleep(1.0)
        click(env, window, places.middle(places.READ_SETTINGS))
        msg = emulator.next_line(TIMEOUT)
        if msg is None:
            fail("no output report arrived after the click")
        if msg != display.command(display.READ_SETTINGS):
            fail(f"unexpected output line: {msg}")
        print("ReadSettings frame arrived:", msg["report"][:8] + "...")
        emulator.send(display.answer(display.READ_CONTRAST, 0x37))
        emulator.send(display.unplug())
        time.sleep(0.5)
        if tool.ended():
            fail("the tool ended after the unplug: " + tool.end_report())
        emulator.close()
        time.sleep(0.5)
        if tool.ended():
            fail("the tool ended when the emulator went away: " + tool.end_report())
        print("PASS: window drove the emulated display")


if __name__ == "__main__":
    main()
