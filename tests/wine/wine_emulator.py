#!/usr/bin/env python3
"""The Windows window under Wine, driven through --emulator on a named pipe.

Qt's local sockets are named pipes on Windows: the emulator's end is tarvik-pipe-relay.exe
(QLocalServer on \\\\.\\pipe\\NAME, relaying to this script), the tool connects with
`--emulator \\\\.\\pipe\\NAME`. The script plugs a display, clicks "Read settings" and expects the
ReadSettings frame; answers it, unplugs, and closes the connection: the tool stays up
throughout, as on Linux.

Usage: wine_emulator.py WINE_RUN TARVIK_EXE RELAY_EXE
"""
import os
import sys
import time

from tarvik_test import emulator as display
from tarvik_test import places
from tarvik_test.checks import fail
from tarvik_test.processes import scratch_folder
from tarvik_test.wine import (PipeRelay, WineProgram, click_control, find_window_by_title,
                              prefix_display)
from tarvik_test.x11 import CAPTION


def main():
    wine_run, exe, relay_exe = sys.argv[1:4]
    with scratch_folder() as work:
        env = dict(os.environ, DISPLAY=prefix_display(wine_run))
        name = f"tarvik-emulator-{os.getpid()}"
        relay = PipeRelay(wine_run, relay_exe, name, env)
        started = []
        try:
            through_relay(wine_run, exe, relay, name, env, work, started)
        finally:
            for program in started:
                program.stop()
            relay.stop()


def through_relay(wine_run, exe, relay, name, env, work, started):
    """The window started against the relay's pipe (and put in started) and driven through it."""
    if relay.line() != "listening":
        fail("the relay did not open its named pipe")
    # The pipe's full name; a bare NAME is completed to the same by Qt.
    program = WineProgram(wine_run, exe, ["--emulator", "\\\\.\\pipe\\" + name], env, work)
    started.append(program)
    window = find_window_by_title(env, CAPTION, program)
    relay.send(display.plug())
    program.expect_log("display at virtual-", "taken", what="the emulated display was not taken")
    click_control(env, window, places.READ_SETTINGS)
    msg = relay.next_line()
    if msg is None:
        fail(f"no output report arrived after the click; the tool's log:\n{program.log()}")
    if msg != display.command(display.READ_SETTINGS):
        fail(f"unexpected output line: {msg}")
    print("ReadSettings frame arrived through the named pipe")
    relay.send(display.answer(display.READ_CONTRAST, 0x37))
    program.expect_log("answer dispatched: 06 37", what="the answer was not handled")
    relay.send(display.unplug())
    time.sleep(1.0)
    relay.close()
    time.sleep(1.0)
    if program.ended():
        fail(f"the tool ended when the emulator went away; its log:\n{program.log()}")
    print("PASS: the window drove the emulated display over a named pipe")


if __name__ == "__main__":
    main()
