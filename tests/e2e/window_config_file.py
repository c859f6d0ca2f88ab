#!/usr/bin/env python3
"""End to end: a configuration file named on the command line of the real tarvik window.

The test listens on a Unix-domain socket as an emulator, starts the window under Xvfb with
--emulator and a configuration file, plugs a display and checks that nothing was sent; then it
clicks "Save settings", the baud rate's "Save" and the contrast's "Save" with xdotool: the frames
the display receives are the file's settings, written out here byte by byte from the file.
"""
import os
import sys

from tarvik_test import configuration, places
from tarvik_test import emulator as display
from tarvik_test.checks import fail, need_tools
from tarvik_test.sessions import window_with_emulator
from tarvik_test.x11 import click



def click_and_expect(env, window, emulator, control, expected, what):
    click(env, window, places.middle(control))
    emulator.expect(expected, what)
    print(f"{what}: the file's frame arrived")


def with_file(work):
    """The configuration file on the command line, written into the session's folder."""
    path = os.path.join(work, "bench.tarvikcfg")
    configuration.write(path, configuration.BENCH)
    return [path]


def main():
    tarvik = sys.argv[1]
    need_tools("Xvfb", "xdotool")
    with window_with_emulator(tarvik, with_file) as session:
        env, emulator, tool, window = session.env, session.emulator, session.tool, session.window
        emulator.send(display.plug())
        emulator.expect_quiet(1.5, "before a Save was pressed")
        settings, rate, contrast = configuration.save_frames(configuration.BENCH)
        click_and_expect(env, window, emulator, places.SAVE_SETTINGS, settings,
                         '"Save settings"')
        click_and_expect(env, window, emulator, places.SAVE_BAUD_RATE, rate, "the baud rate")
        click_and_expect(env, window, emulator, places.SAVE_CONTRAST, contrast,
                         "the contrast")
        if tool.ended():
            fail("the tool ended: " + tool.end_report())
        print("PASS: the file on the command line reached the emulated display")


if __name__ == "__main__":
    main()
