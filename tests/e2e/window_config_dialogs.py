#!/usr/bin/env python3
"""End to end: the window's configuration files used from the keyboard alone, as a person would,
in the real tarvik window under Xvfb against the emulated display.

First start (a portable copy, so that config.ini is the test's): Ctrl+O shows Qt's own file
dialog (no desktop, so no platform theme and no native dialog); the file's path typed into its
file-name field and Return fill the panels, the baud rate and the contrast, and nothing is
sent until "Save settings" and the two "Save" buttons send exactly the file's frames. The
device address is then typed anew, and Ctrl+Shift+S with a new name (no extension) and Return
writes NAME.tarvikcfg: the same configuration with that address, its baud rate and its contrast.
Second start: the menu (F10) and its Recent configurations, taken with their keys, reopen the
first file, whose frames "Save settings" then sends again.
"""
import json
import os
import sys
import time

from tarvik_test import configuration, places
from tarvik_test import emulator as display
from tarvik_test.checks import TIMEOUT, fail, need_tools, wait_until
from tarvik_test.emulator import Emulator
from tarvik_test.portable import portable_copy
from tarvik_test.processes import Program, scratch_folder
from tarvik_test.x11 import (CAPTION, click, give_keyboard, keys, session_env, type_text,
                             visible_windows, wait_for_window, window_titles, xvfb)

# A first start speaks Polish: the dialogs' titles and the menu's keys are the Polish ones
# ("Ostatnie &konfiguracje": K opens the recent files).
OPEN_TITLE, SAVE_TITLE = "Otwórz konfigurację", "Zapisz konfigurację"
RECENT_KEY = "k"
# Variables through which a desktop would make Qt take its platform theme (and with it a
# native file dialog); the test's X server has no desktop.
DESKTOP_VARIABLES = ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                     "GNOME_DESKTOP_SESSION_ID", "QT_QPA_PLATFORMTHEME")
NEW_ADDRESS = 45


def wait_for_dialog(env, tool, title):
    """The program's mapped window titled title: a dialog of the program itself."""
    def shown():
        for w in visible_windows(env, tool.pid):
            if window_titles(env, w)[0] == title:
                return w
        if tool.ended():
            fail(f"the tool ended while {title!r} was awaited: " + tool.end_report())
        return None

    return wait_until(shown, TIMEOUT, f"no dialog {title!r} of the window appeared")


def wait_closed(env, tool, dialog, what):
    wait_until(lambda: dialog not in visible_windows(env, tool.pid), TIMEOUT,
               f"the dialog stayed open after {what}")


def choose_in_dialog(env, tool, window, shortcut, title, path):
    """The dialog shortcut opens; path typed into its file-name field and Return."""
    give_keyboard(env, window)
    keys(env, shortcut)
    dialog = wait_for_dialog(env, tool, title)
    give_keyboard(env, dialog)
    time.sleep(0.5)  # the dialog's field takes the keyboard once it is shown
    type_text(env, path)
    time.sleep(0.5)
    keys(env, "Return")
    wait_closed(env, tool, dialog, f"{path} and Return")
    print(f"{title}: {path} chosen with the keyboard")


def expect_save_frames(env, window, emulator, config, what):
    """The three Save buttons send config's frames, and nothing else was sent before."""
    emulator.expect_quiet(1.0, f"before a Save was pressed ({what})")
    buttons = ((places.SAVE_SETTINGS, '"Save settings"'), (places.SAVE_BAUD_RATE, "the baud "
               "rate's Save"), (places.SAVE_CONTRAST, "the contrast's Save"))
    for (button, name), frame in zip(buttons, configuration.save_frames(config)):
        click(env, window, places.middle(button))
        emulator.expect(frame, f"{name} ({what})")
    print(f"{what}: the Save buttons sent the configuration's frames")


def type_device_address(env, window, value):
    """The Master panel's device address, selected and typed anew."""
    click(env, window, places.middle("m_adres"))
    keys(env, "ctrl+a")
    type_text(env, str(value))


def read_json(path):
    wait_until(lambda: os.path.exists(path), TIMEOUT, f"{path} was not written")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Start:
    """One start of the portable copy against an emulator of its own, with a display plugged."""

    def __init__(self, copy, work, env):
        self.emulator = Emulator(work)
        self.tool = Program([copy.exe, "--emulator", self.emulator.path], env)
        self.emulator.accept()
        self.window = wait_for_window(env, self.tool, CAPTION)
        self.emulator.send(display.plug())
        self.emulator.expect_quiet(1.5, "when the display was plugged")

    def stop(self):
        """Ends the program as a logout does (config.ini is written), then its emulator."""
        self.tool.stop()
        self.emulator.close()
        self.emulator.server.close()
        os.unlink(self.emulator.path)


def open_and_save_as(env, copy, work, files):
    bench, saved = os.path.join(files, "bench.tarvikcfg"), os.path.join(files, "copy")
    start = Start(copy, work, env)
    try:
        choose_in_dialog(env, start.tool, start.window, "ctrl+o", OPEN_TITLE, bench)
        expect_save_frames(env, start.window, start.emulator, configuration.BENCH, "opened")
        type_device_address(env, start.window, NEW_ADDRESS)
        choose_in_dialog(env, start.tool, start.window, "ctrl+shift+s", SAVE_TITLE, saved)
        expected = configuration.bench(address=NEW_ADDRESS)
        written = read_json(saved + ".tarvikcfg")
        if written != expected:
            fail(f"Save as wrote {written}, expected {expected}")
        print("Save as: the file holds the panels, the baud rate and the contrast")
        if start.tool.ended():
            fail("the tool ended: " + start.tool.end_report())
    finally:
        start.stop()
    ini = copy.ini_text()
    if bench not in ini or saved + ".tarvikcfg" not in ini:
        fail(f"config.ini keeps not both files as recent ones:\n{ini}")


def reopen_from_recent(env, copy, work):
    """Second start: F10, K (Recent configurations), 2 (the older file: the opened one)."""
    start = Start(copy, work, env)
    try:
        give_keyboard(env, start.window)
        keys(env, "F10")
        time.sleep(0.5)
        keys(env, RECENT_KEY)
        time.sleep(0.5)
        keys(env, "2")
        expect_save_frames(env, start.window, start.emulator, configuration.BENCH,
                           "reopened from the recent files")
    finally:
        start.stop()


def main():
    tarvik = sys.argv[1]
    need_tools("Xvfb", "xdotool")
    with scratch_folder() as work, xvfb() as x_display:
        files = os.path.join(work, "files")
        os.mkdir(files)
        configuration.write(os.path.join(files, "bench.tarvikcfg"), configuration.BENCH)
        copy = portable_copy(tarvik, work)
        env = session_env(x_display, XDG_CONFIG_HOME=work, HOME=work)
        for name in DESKTOP_VARIABLES:
            env.pop(name, None)
        open_and_save_as(env, copy, work, files)
        reopen_from_recent(env, copy, work)
        print("PASS: Open, Save as and the recent files, from the keyboard")


if __name__ == "__main__":
    main()
