#!/usr/bin/env python3
"""End to end: a configuration file named on the command line of the real tarvik window.

The test listens on a Unix-domain socket as an emulator, starts the window under Xvfb with
--emulator and a configuration file, plugs a display and checks that nothing was sent; then it
clicks "Save settings", the baud rate's "Save" and the contrast's "Save" with xdotool: the frames
the display receives are the file's settings, written out here byte by byte from the file.
"""
import json
import os
import sys

from tarvik_test import emulator as display
from tarvik_test import places
from tarvik_test.checks import TIMEOUT, fail, need_tools
from tarvik_test.emulator import Emulator
from tarvik_test.processes import Program, scratch_folder
from tarvik_test.x11 import CAPTION, click, session_env, wait_for_window, xvfb

CONFIG = {
    "mode": "master", "address": 33, "timeout": 1500, "interval": 250, "change_time": 4000,
    "registers": [
        {"active": True, "address": 258, "type": "DWORD", "decimal_point": 1, "blink": True,
         "shown": True},
        {"active": False, "address": 0, "type": "WORD", "decimal_point": 0, "blink": False,
         "shown": True},
        {"active": True, "address": 40001, "type": "REAL", "decimal_point": 3, "blink": False,
         "shown": False},
        {"active": False, "address": 0, "type": "WORD", "decimal_point": 0, "blink": False,
         "shown": True},
    ],
    "baud_rate": 38400, "contrast": 64,
}
TYPES = ["WORD", "DWORD", "INT", "DINT", "REAL"]
RATES = [9600, 19200, 38400, 56000, 57600, 115200]


def settings_block(c):
    """The 60-byte SaveSettings block of a Master-mode configuration: code, mode, address,
    timeout, interval, the rows' flags, addresses, types, points, blinking, shown, change time."""
    rows = c["registers"]
    b = [display.SAVE_SETTINGS, 1, c["address"]] + list(c["timeout"].to_bytes(2, "big"))
    b += list(c["interval"].to_bytes(2, "big"))
    b += [1 if r["active"] else 0 for r in rows]
    for r in rows:
        b += list((r["address"] if r["active"] else 0).to_bytes(2, "big"))
    b += [TYPES.index(r["type"]) for r in rows]
    b += [r["decimal_point"] for r in rows]
    b += [1 if r["blink"] else 0 for r in rows]
    b += [1 if r["shown"] else 0 for r in rows]
    b += list(c["change_time"].to_bytes(2, "big"))
    b += [0] * (60 - len(b))
    return bytes(b)


def output(payload):
    """What the emulator receives when the window sends payload (code first)."""
    return {"type": "output", "id": display.DISPLAY_ID, "report": display.report(*payload)}


def click_and_expect(env, window, emulator, control, expected, what):
    click(env, window, places.middle(control))
    msg = emulator.next_line(TIMEOUT)
    if msg is None:
        fail(f"nothing arrived after {what}")
    if msg != expected:
        fail(f"{what} sent {msg}, expected {expected}")
    print(f"{what}: the file's frame arrived")


def main():
    tarvik = sys.argv[1]
    need_tools("Xvfb", "xdotool")
    with scratch_folder() as work, xvfb() as x_display:
        path = os.path.join(work, "bench.tarvikcfg")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(CONFIG, f)
        emulator = Emulator(work)
        env = session_env(x_display, XDG_CONFIG_HOME=work)
        tool = Program([tarvik, "--emulator", emulator.path, path], env)
        try:
            emulator.accept()
            window = wait_for_window(env, tool, CAPTION)
            emulator.send(display.plug())
            quiet = emulator.next_line(1.5)
            if quiet is not None:
                fail(f"the window sent something before a Save was pressed: {quiet}")
            click_and_expect(env, window, emulator, places.SAVE_SETTINGS,
                             output(settings_block(CONFIG)), '"Save settings"')
            rate = RATES.index(CONFIG["baud_rate"])
            click_and_expect(env, window, emulator, places.SAVE_BAUD_RATE,
                             output(bytes([display.SAVE_BAUD_RATE, rate])), "the baud rate")
            click_and_expect(env, window, emulator, places.SAVE_CONTRAST,
                             output(bytes([display.SAVE_CONTRAST, CONFIG["contrast"]])),
                             "the contrast")
            if tool.ended():
                fail("the tool ended: " + tool.end_report())
            print("PASS: the file on the command line reached the emulated display")
        finally:
            tool.stop()


if __name__ == "__main__":
    main()
