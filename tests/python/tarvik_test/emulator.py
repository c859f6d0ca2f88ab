"""The emulator's end of --emulator (docs/emulator.md): one JSON object per line, and the
messages and reports the tests exchange with the program through it."""
import json
import os
import socket
import time

from tarvik_test.checks import TIMEOUT, fail

# The display as the emulator plugs it in: the product string the program looks for, and
# reports of a report ID and 64 bytes.
DISPLAY_ID = "d1"
PRODUCT = "Orvalin"
VENDOR_ID, PRODUCT_ID = 0x1234, 0x5678
REPORT_LENGTH = 65
REPORT_ID = 1

# The display's commands; response n answers command n.
SAVE_SETTINGS, READ_SETTINGS, SAVE_BAUD_RATE, READ_BAUD_RATE = 0, 1, 2, 3
READ_DIAGNOSTICS, SAVE_CONTRAST, READ_CONTRAST = 4, 5, 6


def plug(device=DISPLAY_ID, read_write=True, serial=None):
    """The display plugged in; read_write False: listed, but held by another program; serial:
    the serial number it shows (none when None)."""
    message = {"type": "plug", "id": device, "product": PRODUCT, "vendor_id": VENDOR_ID,
               "product_id": PRODUCT_ID, "input_report_length": REPORT_LENGTH,
               "output_report_length": REPORT_LENGTH, "read_write": read_write}
    if serial is not None:
        message["serial"] = serial
    return message


def unplug(device=DISPLAY_ID):
    return {"type": "unplug", "id": device}


def report(code, *data):
    """A whole report in hexadecimal: the report ID, the command or response code, the data
    bytes, zeros up to the report length."""
    body = bytes([REPORT_ID, code, *data])
    return (body + bytes(REPORT_LENGTH - len(body))).hex()


def answer(code, *data, device=DISPLAY_ID):
    """The display's answer to command code: an input report."""
    return {"type": "input", "id": device, "report": report(code, *data)}


def command(code, device=DISPLAY_ID):
    """What the emulator receives when the program sends a read command (one byte, the code)."""
    return {"type": "output", "id": device, "report": report(code)}


def output(payload, device=DISPLAY_ID):
    """What the emulator receives when the program sends payload (the code, then its data)."""
    return {"type": "output", "id": device, "report": report(*payload)}


class Emulator:
    """The emulator's end on a Unix-domain socket in work: the program connects to path."""

    def __init__(self, work):
        self.path = os.path.join(work, "emulator.sock")
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(1)
        self.server.settimeout(TIMEOUT)
        self.conn = None
        self.buf = b""

    def accept(self):
        self.conn, _ = self.server.accept()
        self.buf = b""

    def send(self, obj):
        self.conn.sendall((json.dumps(obj) + "\n").encode())

    def next_line(self, timeout=5.0):
        """The next object the program sent, or None when none came within timeout."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.conn.settimeout(left)
            try:
                chunk = self.conn.recv(4096)
            except socket.timeout:
                return None
            if not chunk:
                return None
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return json.loads(line)

    def expect(self, expected, what, timeout=TIMEOUT):
        """Fails unless the next object the program sends, within timeout, is expected."""
        msg = self.next_line(timeout)
        if msg is None:
            fail(f"nothing arrived after {what}")
        if msg != expected:
            fail(f"{what} sent {msg}, expected {expected}")

    def expect_quiet(self, seconds, what):
        """Fails when the program sends anything within seconds."""
        msg = self.next_line(seconds)
        if msg is not None:
            fail(f"the program sent something {what}: {msg}")

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None
