#!/usr/bin/env python3
"""The Windows window under Wine with the system's HID devices (no --simulate).

Wine has its own HID mouse and keyboard and no display: the window maps with its exact caption,
registers its device-change window, lists both devices by name at its first device change,
takes neither for the display and goes on running. Reading a display and a real plug or unplug
need a real Windows machine.

Usage: wine_window_hid.py WINE_RUN TARVIK_EXE
"""
import sys
import time

from tarvik_test.checks import fail
from tarvik_test.wine import portable_window


def main():
    wine_run, exe = sys.argv[1], sys.argv[2]
    with portable_window(wine_run, exe, []) as (program, _, _):
        program.expect_log("watching the HID interface class for device changes",
                           what="the device-change window was not registered")
        for name in ("Wine HID mouse", "Wine HID keyboard"):
            program.expect_log("device listed:", f'"{name}"', "no read/write access",
                               what=f"{name} was not listed without read/write access")
            program.expect_log("not taken:", name, "(not the display)",
                               what=f"{name} was not passed over as not the display")
        time.sleep(1)
        if "display at" in program.log():
            fail(f"a device was taken for the display; the log:\n{program.log()}")
        if program.proc.poll() is not None:
            fail(f"the window ended ({program.proc.returncode}); the log:\n{program.log()}")
        print("PASS: the window lists Wine's HID devices and takes none for the display")


if __name__ == "__main__":
    main()
