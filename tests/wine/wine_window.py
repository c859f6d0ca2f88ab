#!/usr/bin/env python3
"""The Windows window under Wine on an X server (Xvfb), through Qt's windows platform plugin.

Starts `tarvik.exe --simulate` and checks what the X server shows: the window is mapped with
the exact caption (read with xprop), the simulated display is taken ("Connected"), and a click
on "Read settings" sends the command and gets the display's answer. The tool's own log
(QT_LOGGING_RULES) tells what happened inside; the X server tells what is seen.
Prints the time from the start of the process to the window mapped.

Usage: wine_window.py WINE_RUN TARVIK_EXE
"""
import os
import sys
import time

from tarvik_test import places
from tarvik_test.checks import fail, wait_until
from tarvik_test.wine import WINE_TIMEOUT, click_control, dark_pixels, portable_window
from tarvik_test.x11 import screenshot

# Inside the Master panel's polling interval edit (m_freq, 1000 at the start) and inside an
# empty register address edit beside it: the inner parts, without the frames.
INTERVAL_TEXT = places.inside("m_freq")
EMPTY_FIELD = places.inside("m1_reg", top=4, bottom=2)


def main():
    wine_run, exe = sys.argv[1], sys.argv[2]
    started = time.monotonic()
    with portable_window(wine_run, exe, ["--simulate"]) as (program, window, env):
        print(f"window mapped {time.monotonic() - started:.2f} s after the start")
        program.expect_log("display at", "taken", what="the simulated display was not taken")
        # Mapped is not yet painted: on a busy machine the X window stays black for a while
        # after the map. The empty field turning light is the window's first paint.
        wait_until(lambda: dark_pixels(env, window, EMPTY_FIELD) == 0, WINE_TIMEOUT,
                   lambda: "the window was not painted: an empty field still has "
                   f"{dark_pixels(env, window, EMPTY_FIELD)} dark pixels")
        print(f"window painted {time.monotonic() - started:.2f} s after the start")
        before = screenshot(env, window)
        # The fields draw their text: without a design face that draws, they stayed empty.
        drawn = dark_pixels(env, window, INTERVAL_TEXT)
        print(f"dark pixels in the interval field: {drawn}")
        if drawn < 20:
            fail(f"the interval field's text is not drawn ({drawn} dark pixels)")
        since = program.mark()
        click_control(env, window, places.READ_SETTINGS)
        program.expect_log("command sent: 01", what="no ReadSettings after the click",
                           since=since)
        program.expect_log("answer dispatched: 01", what="the display's answer was not handled",
                           since=since)
        # The answer shows: the status bar's message changes.
        wait_until(lambda: screenshot(env, window) != before, 10,
                   "the window looks the same after the display answered")
        print("the window changed after the answer")
        if not os.path.exists(os.path.join(os.path.dirname(program.exe), "config.ini")):
            fail("no config.ini beside the executable in a folder that may be written")
        print("config.ini made beside the executable")
        print("PASS: the window under Wine")


if __name__ == "__main__":
    main()
