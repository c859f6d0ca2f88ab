#!/usr/bin/env python3
"""The Windows window under Wine with two emulated displays of their own serial numbers on a
named pipe (tarvik-pipe-relay.exe, as wine_emulator.py), walked through the choice between them
as the Linux window is (tarvik_test.two_displays): the drop-down list in the status bar is Qt's
popup under Wine's window manager, and the pick is kept by the serial number.

Usage: wine_two_displays.py WINE_RUN TARVIK_EXE RELAY_EXE
"""
import os
import sys

from tarvik_test import two_displays
from tarvik_test.checks import fail
from tarvik_test.wine import (WINE_TIMEOUT, PipeRelay, client_origin, portable_window,
                              prefix_display)

# A plug reaches the window under Wine through the relay's pipe: a little slower than on Linux.
SETTLE = 2.0


def main():
    wine_run, exe, relay_exe = sys.argv[1:4]
    name = f"tarvik-emulator-{os.getpid()}"
    relay = PipeRelay(wine_run, relay_exe, name,
                      dict(os.environ, DISPLAY=prefix_display(wine_run)))
    try:
        if relay.line() != "listening":
            fail("the relay did not open its named pipe")
        args = ["--emulator", "\\\\.\\pipe\\" + name]
        with portable_window(wine_run, exe, args) as (program, window, env):
            driver = two_displays.WindowDriver(env, window, client_origin(env, window))
            two_displays.chosen_by_serial(
                two_displays.Steps(driver, relay, SETTLE, WINE_TIMEOUT))
            if program.ended():
                fail(f"the tool ended; its log:\n{program.log()}")
    finally:
        relay.stop()
    print("PASS: the window under Wine talked to the display chosen by its serial number")


if __name__ == "__main__":
    main()
