#!/usr/bin/env python3
"""End to end: a configuration file named on the command line of the real tarvik window.

The test listens on a Unix-domain socket as an emulator, starts the window under Xvfb with
--emulator and a configuration file, plugs a display and checks that nothing was sent; then it
clicks "Save settings", the baud rate's "Save" and the contrast's "Save" with xdotool: the frames
the display receives are the file's settings, written out here byte by byte from the file.
"""
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emulator_socket import Emulator  # noqa: E402
from x11_session import TIMEOUT, Program, fail, session_env, start_xvfb, xdotool  # noqa: E402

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
    b = [0, 1, c["address"]] + list(c["timeout"].to_bytes(2, "big"))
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


def frame(payload):
    return ("01" + payload.hex() + "00" * (64 - len(payload))).lower()


def find_window(env, tool):
    deadline = time.time() + TIMEOUT
    while time.time() < deadline and not tool.ended():
        r = xdotool(env, "search", "--name", "Tarvik-MODBUS PC")
        if r.returncode == 0 and r.stdout.strip():
            return r.stdout.split()[0]
        time.sleep(0.2)
    fail("the window did not appear: " + (tool.end_report() if tool.ended() else "timeout"))


def click_and_expect(env, window, emulator, at, expected, what):
    xdotool(env, "mousemove", "--window", window, str(at[0]), str(at[1]), "click", "1")
    msg = emulator.next_line(TIMEOUT)
    if msg is None:
        fail(f"nothing arrived after {what}")
    if msg != {"type": "output", "id": "d1", "report": expected}:
        fail(f"{what} sent {msg}, expected {expected}")
    print(f"{what}: the file's frame arrived")


def main():
    tarvik = sys.argv[1]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")
    work = tempfile.mkdtemp()
    path = os.path.join(work, "bench.tarvikcfg")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(CONFIG, f)
    emulator = Emulator(work)
    xvfb, display = start_xvfb()
    env = session_env(display, XDG_CONFIG_HOME=work)
    tool = Program([tarvik, "--emulator", emulator.path, path], env)
    try:
        emulator.accept()
        window = find_window(env, tool)
        emulator.send({"type": "plug", "id": "d1", "product": "Orvalin", "vendor_id": 4660,
                       "product_id": 22136, "input_report_length": 65,
                       "output_report_length": 65, "read_write": True})
        quiet = emulator.next_line(1.5)
        if quiet is not None:
            fail(f"the window sent something before a Save was pressed: {quiet}")
        # GroupBox4 at (8, 0): "Save settings" at (347, 351), 141 x 39. GroupBox1 at (8, 407):
        # the baud rate's "Save" at (311, 21), the contrast's at (311, 61), 75 x 28.
        click_and_expect(env, window, emulator, (425, 371),
                         frame(settings_block(CONFIG)), '"Save settings"')
        click_and_expect(env, window, emulator, (356, 442),
                         frame(bytes([2, RATES.index(CONFIG["baud_rate"])])), "the baud rate")
        click_and_expect(env, window, emulator, (356, 482),
                         frame(bytes([5, CONFIG["contrast"]])), "the contrast")
        if tool.ended():
            fail("the tool ended: " + tool.end_report())
        print("PASS: the file on the command line reached the emulated display")
    finally:
        tool.stop()
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
