#!/usr/bin/env python3
"""The Windows window under Wine with a configuration file named on its command line, against
the emulator on a named pipe (tarvik-pipe-relay.exe, as wine_emulator.py).

`tarvik.exe --emulator PIPE FILE`: the display plugged in hears nothing; "Save settings" sends
the file's settings frame, written out here byte by byte from the file. "Read settings",
answered with other settings, leaves the state the display holds in the history of the
prefix's %LOCALAPPDATA%\\tarvik\\history, in the folder of the display's serial number: a
configuration file of exactly the settings answered. Ctrl+Shift+S then shows the native save
dialog (Wine's); a new name typed into it (no extension) and Return write NAME.tarvikcfg: the
settings read, with the file's baud rate and contrast.

Usage: wine_config_file.py WINE_RUN TARVIK_EXE RELAY_EXE
"""
import glob
import json
import os
import shutil
import sys
import time

from tarvik_test import configuration, places
from tarvik_test import emulator as display
from tarvik_test.checks import fail, wait_until
from tarvik_test.processes import scratch_folder
from tarvik_test.wine import (WINE_TIMEOUT, PipeRelay, click_control, find_window_by_title,
                              local_app_data, prefix_display, start_portable, windows_path)
from tarvik_test.x11 import CAPTION, give_keyboard, keys, type_text

# What the display answers to "Read settings": not the file's settings.
HELD = configuration.bench(address=77, timeout=900, interval=100, change_time=2500)
# A first start speaks Polish: the save dialog's title.
SAVE_TITLE = "Zapisz konfigurację"
SETTINGS_KEYS = ("mode", "address", "timeout", "interval", "change_time", "registers")


def expect_frame(relay, expected, what, program):
    msg = relay.next_line()
    if msg is None:
        fail(f"nothing arrived after {what}; the tool's log:\n{program.log()}")
    if msg != expected:
        fail(f"{what} sent {json.dumps(msg)}, expected {json.dumps(expected)}")
    print(f"{what}: the expected frame arrived")


def kept_states(folder_pattern):
    """The history files of the display's folder(s) matching folder_pattern."""
    return sorted(glob.glob(os.path.join(folder_pattern, "*.tarvikcfg")))


def expect_kept_read(folder_pattern, program):
    states = wait_until(lambda: kept_states(folder_pattern), WINE_TIMEOUT,
                        lambda: f"no state was kept in {folder_pattern}; the tool's log:\n"
                        f"{program.log()}")
    if len(states) != 1 or not states[0].endswith("-read.tarvikcfg"):
        fail(f"the display's history holds {states}, expected one read state")
    with open(states[0], encoding="utf-8") as f:
        kept = json.load(f)
    expected = {key: HELD[key] for key in SETTINGS_KEYS}
    if kept != expected:
        fail(f"the kept state {states[0]} holds {kept}, expected {expected}")
    print("history: " + os.path.relpath(states[0], os.path.dirname(folder_pattern)))


def save_as(env, window, program, work):
    """Ctrl+Shift+S, a new name typed into the dialog, Return: the file written."""
    give_keyboard(env, window)
    keys(env, "ctrl+shift+s")
    dialog = find_window_by_title(env, SAVE_TITLE, program)
    give_keyboard(env, dialog)
    time.sleep(0.5)  # the dialog's file-name field takes the keyboard once it is shown
    name = os.path.join(work, "copy")
    type_text(env, windows_path(name))
    keys(env, "Return")
    path = name + ".tarvikcfg"
    wait_until(lambda: os.path.exists(path), program.timeout,
               lambda: f"Save as wrote no {path}; the tool's log:\n{program.log()}")
    with open(path, encoding="utf-8") as f:
        written = json.load(f)
    if written != HELD:
        fail(f"Save as wrote {written}, expected {HELD}")
    print("Save as: the native dialog wrote the panels, the baud rate and the contrast")


def with_file(wine_run, exe, relay, name, env, work, started, serial, folders):
    """The window started with the file (and put in started), the display of serial plugged."""
    if relay.line() != "listening":
        fail("the relay did not open its named pipe")
    path = os.path.join(work, "bench.tarvikcfg")
    configuration.write(path, configuration.BENCH)
    program = start_portable(wine_run, exe, ["--emulator", "\\\\.\\pipe\\" + name,
                                             windows_path(path)], env, work)
    started.append(program)
    window = find_window_by_title(env, CAPTION, program)
    relay.send(display.plug(serial=serial))
    program.expect_log("display at virtual-", "taken", what="the emulated display was not taken")
    if relay.line(1.5) is not None:
        fail("the window sent something before a Save was pressed")
    click_control(env, window, places.SAVE_SETTINGS)
    expect_frame(relay, configuration.save_frames(configuration.BENCH)[0], '"Save settings"',
                 program)
    click_control(env, window, places.READ_SETTINGS)
    expect_frame(relay, display.command(display.READ_SETTINGS), '"Read settings"', program)
    relay.send(configuration.settings_answer(HELD))
    expect_kept_read(folders, program)
    save_as(env, window, program, work)
    if program.ended():
        fail(f"the tool ended; its log:\n{program.log()}")
    print("PASS: the file on the command line reached the display; its read state was kept; "
          "Save as wrote it")


def main():
    wine_run, exe, relay_exe = sys.argv[1:4]
    with scratch_folder() as work:
        env = dict(os.environ, DISPLAY=prefix_display(wine_run))
        name = f"tarvik-config-file-{os.getpid()}"
        # A serial of this run's own: its history folder is this test's alone.
        serial = f"WINE-FILE-{os.getpid()}"
        history = os.path.join(local_app_data(wine_run), "tarvik", "history")
        folders = os.path.join(history, serial + "-*")
        relay = PipeRelay(wine_run, relay_exe, name, env)
        started = []
        try:
            with_file(wine_run, exe, relay, name, env, work, started, serial, folders)
        finally:
            for program in started:
                program.stop()
            relay.stop()
            for folder in glob.glob(folders):
                shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
