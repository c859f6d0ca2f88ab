#!/usr/bin/env python3
"""The real tarvik-cli against its simulated display: `--simulate settings get` prints exactly
the settings in simulated_settings.json, `--simulate config get` the same with the display's
baud rate and contrast after them, and `--simulate config set -` takes that file back from
standard input. The Linux build and the Windows build (under Wine) both run this check against
the same file, so the two print the same JSON.

Usage: cli_simulated_settings.py [--crlf] COMMAND...   (the command that starts tarvik-cli)
  --crlf   the program writes Windows line ends (a console program's text output there): every
           line must end in CR LF, and the text is compared with LF line ends.
"""
import os
import subprocess
import sys

from tarvik_test.checks import fail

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


def main():
    crlf = sys.argv[1] == "--crlf"
    command = sys.argv[2 if crlf else 1:]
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
    print("PASS: " + settings.decode().strip())


if __name__ == "__main__":
    main()
