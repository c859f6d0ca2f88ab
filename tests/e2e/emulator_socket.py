"""The emulator end of --emulator for the end-to-end tests: one JSON object per line on a
Unix-domain socket (docs/emulator.md)."""
import json
import os
import socket
import time

from x11_session import TIMEOUT


class Emulator:
    """The emulator end of --emulator: one JSON object per line on a Unix-domain socket."""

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
        deadline = time.time() + timeout
        while b"\n" not in self.buf:
            left = deadline - time.time()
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

    def close(self):
        if self.conn is not None:
            self.conn.close()
            self.conn = None
