#!/usr/bin/env python3
"""The Windows window under Wine, driven through --emulator on a named pipe.

Qt's local sockets are named pipes on Windows: the emulator's end is tarvik-pipe-relay.exe
(QLocalServer on \\\\.\\pipe\\NAME, relaying to this script), the tool connects with
`--emulator \\\\.\\pipe\\NAME`. The script plugs a display, clicks "Read settings" and expects the
ReadSettings frame; answers it, unplugs, and closes the connection: the tool stays up
throughout, as on Linux.

Usage: wine_emulator.py WINE_RUN TARVIK_EXE RELAY_EXE
"""
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_session import CAPTION, fail, xdotool  # noqa: E402
from wine_session import (READ_SETTINGS, WINE_TIMEOUT, Program, click_point,  # noqa: E402
                          find_window_by_title, prefix_display)



class Relay:
    """The emulator's end: lines to and from the relay's standard input and output."""

    def __init__(self, wine_run, exe, name, env):
        self.proc = subprocess.Popen([wine_run, exe, name], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.buf = b""

    def line(self, timeout=WINE_TIMEOUT):
        deadline = time.time() + timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.buf:
            left = deadline - time.time()
            ready = select.select([fd], [], [], max(0.0, left))[0] if left > 0 else []
            chunk = os.read(fd, 4096) if ready else b""
            if not chunk:
                return None
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode()

    def send(self, obj):
        self.proc.stdin.write((json.dumps(obj) + "\n").encode())
        self.proc.stdin.flush()

    def close(self):
        self.proc.stdin.close()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)


def main():
    wine_run, exe, relay_exe = sys.argv[1:4]
    work = tempfile.mkdtemp()
    env = dict(os.environ, DISPLAY=prefix_display(wine_run))
    name = f"tarvik-emulator-{os.getpid()}"
    relay = Relay(wine_run, relay_exe, name, env)
    program = None
    try:
        if relay.line() != "listening":
            fail("the relay did not open its named pipe")
        # The pipe's full name; a bare NAME is completed to the same by Qt.
        program = Program(wine_run, exe, ["--emulator", "\\\\.\\pipe\\" + name], env, work)
        window = find_window_by_title(env, CAPTION, program)
        relay.send({"type": "plug", "id": "d1", "product": "Orvalin", "vendor_id": 4660,
                    "product_id": 22136, "input_report_length": 65,
                    "output_report_length": 65, "read_write": True})
        program.expect_log("display at virtual-", "taken", what="the emulated display was not taken")
        xdotool(env, "mousemove", "--window", window, *click_point(env, window, READ_SETTINGS),
                "click", "1")
        line = relay.line()
        if line is None:
            fail(f"no output report arrived after the click; the tool's log:\n{program.log()}")
        expected = {"type": "output", "id": "d1", "report": "01" + "01" + "00" * 63}
        if json.loads(line) != expected:
            fail(f"unexpected output line: {line}")
        print("ReadSettings frame arrived through the named pipe")
        relay.send({"type": "input", "id": "d1", "report": "0106" + "37" + "00" * 62})
        program.expect_log("answer dispatched: 06 37", what="the answer was not handled")
        relay.send({"type": "unplug", "id": "d1"})
        time.sleep(1.0)
        relay.close()
        time.sleep(1.0)
        if program.proc.poll() is not None:
            fail(f"the tool ended when the emulator went away; its log:\n{program.log()}")
        print("PASS: the window drove the emulated display over a named pipe")
    finally:
        if program is not None:
            program.stop()
        relay.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
