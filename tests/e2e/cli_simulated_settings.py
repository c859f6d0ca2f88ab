#!/usr/bin/env python3
"""The real tarvik-cli against its simulated display: `--simulate settings get` prints exactly
the settings in simulated_settings.json, `--simulate config get` the same with the display's
baud rate and contrast after them, and `--simulate config set -` takes that file back from
standard input. The Linux build and the Windows build (under Wine) both run this check against
the same file, so the two print the same JSON. Each run keeps what it learned in the display's
history: the settings read, then the whole configuration read, which the save then marks saved.

Usage: cli_simulated_settings.py [--crlf] COMMAND...   (the command that starts tarvik-cli)
  --crlf   the program writes Windows line ends (a console program's text output there): every
           line must end in CR LF, and the text is compared with LF line ends. The command is
           then wine_run.sh and the program: the history is looked for in the prefix's
           %LOCALAPPDATA%, and on Linux in an XDG_DATA_HOME of this check's own.
"""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

from tarvik_test.checks import fail
from tarvik_test.wine import local_app_data

EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "simulated_settings.json")
# The simulated display starts at 9600 bit/s and a contrast of 10 %, as the window's controls.
DEVICE_TAIL = b',\n  "baud_rate": 9600,\n  "contrast": 10\n}\n'


def run(command, args, crlf, stdin=b""):
    """Standard output of one run with LF line ends; any exit code but 0 fails the check."""
    done = subprocess.run(command + args, input=stdin, capture_output=True, timeout=120)
    if done.returncode != 0:
        fail(f"{' '.join(args)}: exit code {done.returncode}; stderr: "
             + done.stderr.decode(errors="replace"))
    out = done.stdout
    if crlf:
        if out.count(b"\n") != out.count(b"\r\n"):
            fail(f"{' '.join(args)}: a line does not end in CR LF: " + repr(out))
        out = out.replace(b"\r\n", b"\n")
    return out


def expect(what, got, expected):
    if got != expected:
        print(f"FAIL: {what}")
        print("got:      " + repr(got))
        print("expected: " + repr(expected))
        sys.exit(1)


ENTRY = re.compile(r"^\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.\d{3}Z-\d\d-(read|saved)\.tarvikcfg$")


def history_folder(command, crlf):
    """The history folder the program writes, emptied: the Wine prefix's local application data
    (asked of wine_run.sh), or an XDG_DATA_HOME made for this check."""
    if crlf:
        folder = os.path.join(local_app_data(command[0]), "tarvik", "history")
        shutil.rmtree(folder, ignore_errors=True)
        return folder
    data_home = tempfile.mkdtemp(prefix="tarvik-history-")
    atexit.register(shutil.rmtree, data_home, True)
    os.environ["XDG_DATA_HOME"] = data_home
    return os.path.join(data_home, "tarvik", "history")


def expect_history(folder, settings, config):
    """One display's folder: the settings read, then the configuration, read and saved."""
    displays = os.listdir(folder) if os.path.isdir(folder) else []
    if len(displays) != 1:
        fail(f"the history in {folder} holds not one display's folder: {displays}")
    display = os.path.join(folder, displays[0])
    names = sorted(os.listdir(display))
    kinds = [ENTRY.match(n).group(1) if ENTRY.match(n) else n for n in names]
    expect("the kept states", kinds, ["read", "saved"])
    for name, content in zip(names, (settings, config)):
        with open(os.path.join(display, name), "rb") as f:
            expect(f"the kept state {name}", f.read(), content)


def main():
    crlf = sys.argv[1] == "--crlf"
    command = sys.argv[2 if crlf else 1:]
    history = history_folder(command, crlf)
    with open(EXPECTED, "rb") as f:
        expected = f.read()
    settings = run(command, ["--simulate", "settings", "get"], crlf)
    expect("settings get differs from simulated_settings.json", settings, expected)
    config = run(command, ["--simulate", "config", "get"], crlf)
    expect("config get is not settings get with the baud rate and contrast", config,
           expected[:-len(b"\n}\n")] + DEVICE_TAIL)
    saved = run(command, ["--simulate", "config", "set", "-"], crlf, config)
    expect("config set - of config get's output", saved,
           b"settings saved\nbaud rate saved: 9600\ncontrast saved: 10\n")
    expect_history(history, settings, config)
    print("PASS: " + settings.decode().strip())


if __name__ == "__main__":
    main()
