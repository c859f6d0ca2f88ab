#!/usr/bin/env python3
"""The real tarvik-cli against its simulated display: `--simulate settings get` prints exactly
the settings in simulated_settings.json. The Linux build and the Windows build (under Wine)
both run this check against the same file, so the two print the same JSON.

Usage: cli_simulated_settings.py [--crlf] COMMAND...   (the command that starts tarvik-cli)
  --crlf   the program writes Windows line ends (a console program's text output there): every
           line must end in CR LF, and the text is compared with LF line ends.
"""
import os
import subprocess
import sys

EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "simulated_settings.json")


def main():
    crlf = sys.argv[1] == "--crlf"
    command = sys.argv[2 if crlf else 1:] + ["--simulate", "settings", "get"]
    run = subprocess.run(command, capture_output=True, timeout=120)
    if run.returncode != 0:
        print(f"FAIL: exit code {run.returncode}; stderr: {run.stderr.decode(errors='replace')}")
        sys.exit(1)
    out = run.stdout
    if crlf:
        if out.count(b"\n") != out.count(b"\r\n"):
            print("FAIL: a line does not end in CR LF: " + repr(out))
            sys.exit(1)
        out = out.replace(b"\r\n", b"\n")
    with open(EXPECTED, "rb") as f:
        expected = f.read()
    if out != expected:
        print("FAIL: the output differs from simulated_settings.json")
        print("got:      " + repr(out))
        print("expected: " + repr(expected))
        sys.exit(1)
    print("PASS: " + out.decode().strip())


if __name__ == "__main__":
    main()
