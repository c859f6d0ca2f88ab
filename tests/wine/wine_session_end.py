#!/usr/bin/env python3
"""The end of a Windows session under Wine: `wineboot --end-session` sends every window of the
prefix WM_QUERYENDSESSION and WM_ENDSESSION, as a logoff or shutdown does, and then ends the
processes that are left. Nobody closes the window by hand: position and language must be
stored all the same. (Qt answers WM_QUERYENDSESSION by asking for the data to be kept and then
closing every window, so the close stores them as the close box does.)

config.ini starts with its values written in hexadecimal; a rewrite writes them in decimal, so
the text after the session's end tells whether they were stored, and what.

Usage: wine_session_end.py WINE_RUN TARVIK_EXE
"""
import os
import subprocess
import sys

from tarvik_test.checks import fail, wait_until
from tarvik_test.wine import WINE_TIMEOUT, portable_window

BEFORE = b"[Options]\r\nScreenTop=0x64\r\nScreenLeft=0xC8\r\nLanguage=0x1\r\n"
AFTER = b"[Options]\r\nScreenTop=100\r\nScreenLeft=200\r\nLanguage=1\r\n"


def main():
    wine_run, exe = sys.argv[1], sys.argv[2]
    with portable_window(wine_run, exe, ["--simulate"], config_ini=BEFORE) as (program, _, env):
        program.expect_log("read", "top 100 left 200 language 1",
                           what="the stored position and language were not read")
        program.expect_log("display at", "taken", what="the simulated display was not taken")
        ini = os.path.join(os.path.dirname(program.exe), "config.ini")
        ended = subprocess.run([os.path.abspath(wine_run), "wineboot", "--end-session"], env=env,
                               capture_output=True, text=True, timeout=WINE_TIMEOUT)
        print(f"wineboot --end-session ended with {ended.returncode}")
        wait_until(program.ended, WINE_TIMEOUT, lambda: "the window still runs after the "
                   f"session's end; its log:\n{program.log()}")
        with open(ini, "rb") as f:
            text = f.read()
        if text != AFTER:
            fail(f"config.ini after the session's end: {text!r}, expected {AFTER!r}; "
                 f"the program's log:\n{program.log()}")
        program.expect_log("wrote", "top 100 left 200 language 1",
                           what="no write of config.ini at the session's end")
        print("PASS: position and language stored at the end of the session")


if __name__ == "__main__":
    main()
