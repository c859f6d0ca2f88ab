#!/usr/bin/env python3
"""tarvik.exe under Wine against a display the kernel makes, inside the test virtual machine.

replug: a uhid display (tarvik-uhid-display) is plugged in before the window starts. The window
says "Connected"; "Read settings" and "Save settings" are answered; the display is unplugged
and the window says "Disconnected"; plugged in again, it says "Connected" and a read is
answered; the window runs on throughout.

gadget-stuck: the display on the machine's own USB bus (vm_gadget_display, already plugged in,
its process id given). The window says "Connected" and a read is answered over USB; the display
stops taking reports and "Save settings" is clicked, so the write waits in the kernel; the
display is unplugged meanwhile: the window says "Disconnected" (the waiting write is cancelled);
plugged in again it says "Connected" and a read is answered.

The connection panel's text comes from the tool's log ("connection: ..."), the buttons are
clicked with xdotool on the prefix's X server (see tarvik_test/wine.py).

Usage: vm_wine_window.py replug WINE_RUN TARVIK_EXE UHID_DISPLAY
       vm_wine_window.py gadget-stuck WINE_RUN TARVIK_EXE GADGET_PID
"""
import os
import signal
import subprocess
import sys
import time

from tarvik_test.checks import fail, wait_until
from tarvik_test.places import READ_SETTINGS, SAVE_SETTINGS
from tarvik_test.wine import click_control, portable_window

# The machine is emulated: the window's first start there (Qt's libraries read over 9p, Wine's
# desktop process started) takes over a minute. Every wait for the window and the display.
VM_TIMEOUT = 240


# The window in English, at the screen's corner.
CONFIG_INI = b"[Options]\r\nScreenTop=0\r\nScreenLeft=0\r\nLanguage=1\r\n"


class UhidDisplay:
    """tarvik-uhid-display run here, until stopped (which unplugs it)."""

    def __init__(self, exe):
        self.log_path = "/tmp/window-display.log"
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen([exe], stdout=log, stderr=subprocess.STDOUT)
        def ready():
            if self.log().startswith("ready "):
                return True
            if self.proc.poll() is not None:
                fail(f"the display ended before it was ready: {self.log()}")
            return False

        wait_until(ready, VM_TIMEOUT, lambda: f"the display did not become ready: {self.log()}",
                   interval=0.1)
        print("display: " + self.log().strip())

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def unplug(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        print("display unplugged")


def click(env, window, program, button, name, answered=True):
    """Clicks a button and waits until it has sent its command and, when answered, until the
    display's answer has been handled."""
    since = program.mark()
    click_control(env, window, button)
    program.expect_log("command sent:", what=f'"{name}" sent nothing', since=since)
    if answered:
        program.expect_log("answer dispatched:", what=f'"{name}" was not answered', since=since)


def print_link_lines(program, since, heading):
    """The link's lines since a mark: which notices came, what failed, what the rechecks found."""
    print(heading)
    for line in program.log()[since:].splitlines():
        if any(word in line for word in ("arrival", "removal", "failure", "failed", "gone",
                                         "device listed", "left out")):
            print("  " + line.strip())


def expect_connection(program, text, what):
    """Waits for the connection panel to change to text, from now on."""
    program.expect_log("connection: " + text, since=program.mark(), what=what)


def replug(wine_run, exe, uhid_display):
    display = UhidDisplay(uhid_display)
    try:
        started = time.time()
        with portable_window(wine_run, exe, [], CONFIG_INI, VM_TIMEOUT) as (program, window,
                                                                           env):
            print(f"window mapped {time.time() - started:.1f} s after the start")
            program.expect_log("connection: Connected", what="the window did not connect")
            click(env, window, program, READ_SETTINGS, "Read settings")
            click(env, window, program, SAVE_SETTINGS, "Save settings")
            unplugged, since = time.time(), program.mark()
            display.unplug()
            expect_connection(program, "Disconnected", "the window did not see the display go")
            print_link_lines(program, since, f"disconnected {time.time() - unplugged:.1f} s "
                             "after the unplug; the link said:")
            plugged, since = time.time(), program.mark()
            display = UhidDisplay(uhid_display)
            expect_connection(program, "Connected",
                              "the window did not connect again after the re-plug")
            print_link_lines(program, since, f"connected {time.time() - plugged:.1f} s "
                             "after the re-plug; the link said:")
            click(env, window, program, READ_SETTINGS, "Read settings")
            if program.proc.poll() is not None:
                fail(f"the window ended ({program.proc.returncode}); its log:\n{program.log()}")
            print("PASS: connected, read, saved, disconnected, connected again and read")
    finally:
        if display.proc.poll() is None:
            display.unplug()


def gadget_stuck(wine_run, exe, gadget_pid):
    gadget = int(gadget_pid)
    with portable_window(wine_run, exe, [], CONFIG_INI, VM_TIMEOUT) as (program, window, env):
        program.expect_log("connection: Connected", what="the window did not connect over USB")
        click(env, window, program, READ_SETTINGS, "Read settings")
        os.kill(gadget, signal.SIGUSR1)  # takes no more reports
        time.sleep(1)
        click(env, window, program, SAVE_SETTINGS, "Save settings", answered=False)
        time.sleep(1)
        unplugged, since = time.time(), program.mark()
        os.kill(gadget, signal.SIGHUP)
        expect_connection(program, "Disconnected",
                          "the window did not see the display go during a waiting write")
        print(f"disconnected {time.time() - unplugged:.1f} s after the unplug; the link said:")
        for line in program.log()[since:].splitlines():
            if any(word in line for word in ("removal", "failure", "failed", "gone")):
                print("  " + line.strip())
        os.kill(gadget, signal.SIGHUP)  # plugged in again, taking reports
        expect_connection(program, "Connected", "the window did not connect again over USB")
        click(env, window, program, READ_SETTINGS, "Read settings")
        if program.proc.poll() is not None:
            fail(f"the window ended ({program.proc.returncode}); its log:\n{program.log()}")
        print("PASS: a write the display did not take was given up at the unplug; "
              "connected again and read")


def main():
    modes = {"replug": replug, "gadget-stuck": gadget_stuck}
    if len(sys.argv) != 5 or sys.argv[1] not in modes:
        fail(__doc__)
    modes[sys.argv[1]](*sys.argv[2:5])


if __name__ == "__main__":
    main()
