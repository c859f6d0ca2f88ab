#!/usr/bin/env python3
"""End to end: the real tarvik window under Xvfb, driven through --emulator.

The test listens on a Unix-domain socket as an emulator, starts the tool against it, plugs a
display, clicks "Read settings" with xdotool, and expects the ReadSettings frame to arrive;
then it answers with a contrast report, unplugs the display and closes the window.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emulator_socket import Emulator  # noqa: E402
from x11_session import TIMEOUT, Program, fail, session_env, start_xvfb, xdotool  # noqa: E402


def find_window(env, tool):
    deadline = time.time() + TIMEOUT
    while time.time() < deadline and not tool.ended():
        r = xdotool(env, "search", "--name", "Tarvik-MODBUS PC")
        if r.returncode == 0 and r.stdout.strip():
            return r.stdout.split()[0]
        time.sleep(0.2)
    if tool.ended():
        fail("the window did not appear: " + tool.end_report())
    fail("the window did not appear")


def main():
    tarvik = sys.argv[1]
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")
    work = tempfile.mkdtemp()
    emulator = Emulator(work)
    xvfb, display = start_xvfb()
    env = session_env(display, XDG_CONFIG_HOME=work)
    tool = Program([tarvik, "--emulator", emulator.path], env)
    try:
        emulator.accept()
        window = find_window(env, tool)
        emulator.send({"type": "plug", "id": "d1", "product": "Orvalin", "vendor_id": 4660,
                    "product_id": 22136, "input_report_length": 65, "output_report_length": 65,
                    "read_write": True})
        time.sleep(1.0)
        # "Read settings": GroupBox4 at (8, 0), the button at (494, 351), 141 x 39.
        xdotool(env, "mousemove", "--window", window, "572", "371", "click", "1")
        msg = emulator.next_line(TIMEOUT)
        if msg is None:
            fail("no output report arrived after the click")
        expected = "01" + "01" + "00" * 63
        if msg != {"type": "output", "id": "d1", "report": expected}:
            fail(f"unexpected output line: {msg}")
        print("ReadSettings frame arrived:", msg["report"][:8] + "...")
        emulator.send({"type": "input", "id": "d1", "report": "0106" + "37" + "00" * 62})
        emulator.send({"type": "unplug", "id": "d1"})
        time.sleep(0.5)
        if tool.ended():
            fail("the tool ended after the unplug: " + tool.end_report())
        emulator.close()
        time.sleep(0.5)
        if tool.ended():
            fail("the tool ended when the emulator went away: " + tool.end_report())
        print("PASS: window drove the emulated display")
    finally:
        tool.stop()
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
