#!/usr/bin/env python3
"""What a start maps: Qt Network (and the Kerberos and proxy libraries it brings) only with
--emulator, in the window and in tarvik-cli; without the emulator module a clear message.

The window runs under Xvfb: its memory map is read once its window is mapped. tarvik-cli's
loaded files come from the dynamic loader's own account (LD_DEBUG=files), which also names
what is loaded on demand.

Usage: start_libraries.py TARVIK TARVIK_CLI
"""
import os
import re
import shutil
import subprocess
import sys
import threading

from tarvik_test.checks import fail, need_tools
from tarvik_test.emulator import Emulator
from tarvik_test.processes import Program, scratch_folder
from tarvik_test.x11 import CAPTION, session_env, wait_for_window, xvfb

# Qt Network and what it alone brings (libgssapi_krb5, libkrb5*, libk5crypto, libproxy).
NETWORK = re.compile(r"libQt6Network|libgssapi_krb5|libkrb5|libk5crypto|libproxy")
MODULE = "tarvik-emulator.so"


def network_files(text):
    return sorted(set(m.group(0) for m in NETWORK.finditer(text)))


def window_maps(tarvik, env, *args):
    """The window's /proc/PID/maps once its window is mapped."""
    program = Program([tarvik, *args], env)
    try:
        wait_for_window(env, program, CAPTION)
        with open(f"/proc/{program.pid}/maps") as f:
            return f.read()
    finally:
        program.stop()


def accept_in_background(emulator):
    thread = threading.Thread(target=emulator.accept, daemon=True)
    thread.start()
    return thread


def check_window(tarvik, work):
    with xvfb() as display:
        env = session_env(display, XDG_CONFIG_HOME=work)
        for args in (["--simulate"], []):
            found = network_files(window_maps(tarvik, env, *args))
            if found:
                fail(f"the window started with {args} maps {found}")
        emulator = Emulator(work)
        accept_in_background(emulator)
        maps = window_maps(tarvik, env, "--emulator", emulator.path)
        emulator.close()
        if "libQt6Network" not in maps or MODULE not in maps:
            fail("the window started with --emulator maps no Qt Network or no emulator module")
        print("PASS: the window maps Qt Network with --emulator only")


def cli_loaded(cli, *args, env=None):
    run_env = dict(env or os.environ, LD_DEBUG="files")
    run = subprocess.run([cli, *args], env=run_env, capture_output=True, text=True, timeout=60,
                         stdin=subprocess.DEVNULL)
    return run


def check_cli(cli, work):
    for args in (["--simulate", "list"], ["list"]):
        run = cli_loaded(cli, *args)
        if run.returncode != 0:
            fail(f"tarvik-cli {args} failed: {run.stderr[-2000:]}")
        if network_files(run.stderr):
            fail(f"tarvik-cli {args} loads {network_files(run.stderr)}")
    emulator = Emulator(os.path.join(work, "cli"))
    accept_in_background(emulator)
    run = cli_loaded(cli, "--emulator", emulator.path, "list")
    emulator.close()
    if run.returncode != 0 or "libQt6Network" not in run.stderr or MODULE not in run.stderr:
        fail(f"tarvik-cli --emulator did not load the module and Qt Network (exit "
             f"{run.returncode}): {run.stderr[-2000:]}")
    print("PASS: tarvik-cli loads Qt Network with --emulator only")


def check_missing_module(cli, work):
    """A copy of tarvik-cli with no module beside it, then with a file there that is no
    module: a message naming what is wrong, a failure exit, no crash."""
    folder = os.path.join(work, "alone")
    os.mkdir(folder)
    copy = os.path.join(folder, "tarvik-cli")
    shutil.copy2(cli, copy)
    cases = [
        (None, "The emulator module is missing"),
        (b"not a shared object\n", "Cannot load the emulator module"),
    ]
    for content, expected in cases:
        if content is not None:
            with open(os.path.join(folder, MODULE), "wb") as f:
                f.write(content)
        run = subprocess.run([copy, "--emulator", os.path.join(work, "none.sock"), "list"],
                             capture_output=True, text=True, timeout=60,
                             stdin=subprocess.DEVNULL)
        if run.returncode <= 0 or expected not in run.stderr:
            fail(f"with {content!r} beside it: exit {run.returncode}, stderr {run.stderr!r}")
        if content is None and os.path.join(folder, MODULE) not in run.stderr:
            fail(f"the message names no place looked at: {run.stderr!r}")
    print("PASS: a missing or broken module is reported")


def main():
    tarvik, cli = sys.argv[1], sys.argv[2]
    need_tools("Xvfb", "xdotool")
    with scratch_folder() as work:
        os.mkdir(os.path.join(work, "cli"))
        check_cli(cli, work)
        check_missing_module(cli, work)
        check_window(tarvik, work)


if __name__ == "__main__":
    main()
