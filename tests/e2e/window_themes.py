#!/usr/bin/env python3
"""End to end: the marks of the real tarvik window in a light and two dark themes, and after the
theme is switched while the window runs, read from the X server's pixels.

Themes: Qt's own light palette; Qt's KDE theme with the Breeze Dark colour scheme (kdeglobals in
a private XDG_CONFIG_HOME, XDG_CURRENT_DESKTOP=KDE, KDE_SESSION_VERSION=5); GTK's Adwaita dark
(Qt's GTK platform theme, GTK_THEME=Adwaita:dark). In each, and in both languages, a save marks
one field corrected (green) and one refused (red); the text of each field must read on its
background at 4.5:1 or better (WCAG 2), computed from a screenshot, and the marks keep their
colours.

The switch: Qt's KDE theme reads kdeglobals again when the desktop's settings portal announces a
new colour scheme on the session bus (org.freedesktop.portal.Settings.SettingChanged, group
org.kde.kdeglobals.General, key ColorScheme). The window starts in Breeze (light), fields are
marked and one mark is cleared with a click, then kdeglobals turns to Breeze Dark and the change
is announced on a private session bus: every field must follow the new theme.
"""
import os
import subprocess
import sys

from tarvik_test import places
from tarvik_test.checks import TIMEOUT, fail, need_tools, poll
from tarvik_test.portable import portable_copy
from tarvik_test.processes import Program, scratch_folder
from tarvik_test.x11 import (click, geometry, screenshot, session_bus, session_env,
                             wait_for_window, xdotool, xvfb)

READABLE = 4.5
CORRECTED = (192, 220, 192)
REFUSED = (253, 124, 102)
LANGUAGES = {"Polish": "[Options]\nLanguage=0\n", "English": "[Options]\nLanguage=1\n"}


BREEZE = {
    "General": {"ColorScheme": "BreezeLight"},
    "Colors:Button": {"BackgroundNormal": "252,252,252", "ForegroundNormal": "35,38,41"},
    "Colors:Selection": {"BackgroundNormal": "61,174,233", "ForegroundNormal": "255,255,255"},
    "Colors:Tooltip": {"BackgroundNormal": "247,247,247", "ForegroundNormal": "35,38,41"},
    "Colors:View": {"BackgroundNormal": "255,255,255", "BackgroundAlternate": "247,247,247",
                    "ForegroundNormal": "35,38,41", "ForegroundLink": "41,128,185",
                    "ForegroundVisited": "155,89,182"},
    "Colors:Window": {"BackgroundNormal": "239,240,241", "ForegroundNormal": "35,38,41"},
}
BREEZE_DARK = {
    "General": {"ColorScheme": "BreezeDark"},
    "Colors:Button": {"BackgroundNormal": "49,54,59", "ForegroundNormal": "252,252,252"},
    "Colors:Selection": {"BackgroundNormal": "61,174,233", "ForegroundNormal": "252,252,252"},
    "Colors:Tooltip": {"BackgroundNormal": "49,54,59", "ForegroundNormal": "252,252,252"},
    "Colors:View": {"BackgroundNormal": "27,30,32", "BackgroundAlternate": "35,38,41",
                    "ForegroundNormal": "252,252,252", "ForegroundLink": "29,153,243",
                    "ForegroundVisited": "155,89,182"},
    "Colors:Window": {"BackgroundNormal": "42,46,50", "ForegroundNormal": "252,252,252"},
}
KDE_ENV = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5"}
GTK_ENV = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}


def rgb(text):
    return tuple(int(v) for v in text.split(","))


def write_kdeglobals(config_home, scheme):
    with open(os.path.join(config_home, "kdeglobals"), "w") as f:
        for group, keys in scheme.items():
            f.write(f"[{group}]\n")
            for key, value in keys.items():
                f.write(f"{key}={value}\n")
            f.write("\n")


def luminance(colour):
    def linear(c):
        v = c / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


class Picture:
    """A screenshot of the window: its RGB pixels."""

    def __init__(self, env, window):
        self.width, height = geometry(env, window)[2:]
        self.data = screenshot(env, window, depth=8)
        if len(self.data) != self.width * height * 3:
            fail("import could not take a picture of the window")

    def save(self, path):
        """Keeps the screenshot as a PNG, to be looked at."""
        height = len(self.data) // (3 * self.width)
        subprocess.run(["convert", "-size", f"{self.width}x{height}", "-depth", "8", "rgb:-",
                        path], input=self.data, check=True, timeout=20)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def field(self, name):
        """(background, text, contrast) of a field: the commonest colour inside its frame, and
        the colour of its text that stands out from it most."""
        left, top, right, bottom = places.inside(name)
        counts = {}
        for y in range(top, bottom):
            for x in range(left, right):
                p = self.pixel(x, y)
                counts[p] = counts.get(p, 0) + 1
        background = max(counts, key=counts.get)
        text = max(counts, key=lambda p: contrast(p, background))
        return background, text, contrast(text, background)


def type_into(env, window, name, text):
    x, y = places.place(name)[:2]
    click(env, window, (x + 50, y + 10))
    xdotool(env, "key", "ctrl+a", "BackSpace")
    xdotool(env, "type", text)


def click_field(env, window, name):
    x, y = places.place(name)[:2]
    click(env, window, (x + 90, y + 10))


def picture_when(env, window, ready):
    """Screenshots of the window until ready(picture) holds or TIMEOUT has passed (the window
    draws a change a moment after what caused it); the last one, which the checks then judge."""
    pictures = []

    def shown():
        pictures.append(Picture(env, window))
        return ready(pictures[-1])

    poll(shown, TIMEOUT)
    return pictures[-1]


def pointer_away(env, window):
    """The pointer away from the fields, so that its shape covers none of them."""
    xdotool(env, "mousemove", "--window", window, "300", "60")


def mark_fields(env, window):
    """The address out of range (corrected: green), the screen change time not a number
    (refused: red); the window once both marks show."""
    type_into(env, window, "m_adres", "999")
    type_into(env, window, "m_change", "x")
    click(env, window, places.middle(places.SAVE_SETTINGS))
    pointer_away(env, window)
    return picture_when(env, window, lambda p: p.field("m_adres")[0] == CORRECTED
                        and p.field("m_change")[0] == REFUSED)


def check_field(picture, name, when, mark=None, base=None):
    background, text, ratio = picture.field(name)
    what = f"{when}, {name}: text {text} on {background} reads at {ratio:.2f}:1"
    print(what)
    if mark is not None and background != mark:
        fail(f"{what}; the mark should stay {mark}")
    if base is not None and background != base:
        fail(f"{what}; the field should show the theme's background {base}")
    if ratio < READABLE:
        fail(f"{what}, below {READABLE}:1")
    return ratio


def marks_in_theme(tarvik, work, display, theme, extra_env, language, shots):
    config_home = os.path.join(work, f"config-{theme}-{language}")
    os.mkdir(config_home)
    if theme == "Breeze Dark":
        write_kdeglobals(config_home, BREEZE_DARK)
    env = session_env(display, XDG_CONFIG_HOME=config_home, **extra_env)
    tool = portable_copy(tarvik, work, f"{theme}-{language}".replace(" ", "-"),
                         LANGUAGES[language])
    program = Program([tool.exe], env)
    try:
        window = wait_for_window(env, program)
        picture = mark_fields(env, window)
        picture.save(os.path.join(shots, f"{theme}-{language}.png".replace(" ", "-")))
        when = f"{theme}, {language}"
        check_field(picture, "m_adres", when, mark=CORRECTED)
        check_field(picture, "m_change", when, mark=REFUSED)
        # A field without a mark: the theme's own colours (those kdeglobals gives, for KDE).
        base = rgb(BREEZE_DARK["Colors:View"]["BackgroundNormal"]) if theme == "Breeze Dark" \
            else None
        check_field(picture, "m_timeout", when, base=base)
        if theme != "light" and luminance(picture.field("m_timeout")[0]) > 0.2:
            fail(f"{when}: the fields are not dark; the theme did not load (Qt's GTK theme "
                 "comes with qt6-gtk-platformtheme)")
    finally:
        program.stop()


def announce_colour_scheme(env, scheme):
    """What the desktop's settings portal sends when the KDE colour scheme changes."""
    r = subprocess.run(["dbus-send", "--session", "--type=signal",
                        "/org/freedesktop/portal/desktop",
                        "org.freedesktop.portal.Settings.SettingChanged",
                        "string:org.kde.kdeglobals.General", "string:ColorScheme",
                        f"variant:string:{scheme}"], env=env, capture_output=True, text=True,
                       timeout=10)
    if r.returncode != 0:
        fail(f"dbus-send: {r.stderr.strip()}")


def theme_switched_while_running(tarvik, work, display):
    """Breeze (light): fields marked and one mark cleared with a click; then kdeglobals turns
    to Breeze Dark and the change is announced on a private session bus: every field must
    follow the new theme."""
    config_home = os.path.join(work, "config-switch")
    os.mkdir(config_home)
    write_kdeglobals(config_home, BREEZE)
    with session_bus(work) as address:
        env = session_env(display, XDG_CONFIG_HOME=config_home, DBUS_SESSION_BUS_ADDRESS=address,
                          **KDE_ENV)
        tool = portable_copy(tarvik, work, "switch", LANGUAGES["English"])
        program = Program([tool.exe], env)
        try:
            window = wait_for_window(env, program)
            mark_and_clear(env, window)
            write_kdeglobals(config_home, BREEZE_DARK)
            announce_colour_scheme(env, "BreezeDark")
            dark_base = rgb(BREEZE_DARK["Colors:View"]["BackgroundNormal"])
            after = picture_when(env, window, lambda p: p.field("m_timeout")[0] == dark_base)
            when = "switched to Breeze Dark"
            check_field(after, "m_timeout", when, base=dark_base)
            check_field(after, "m_adres", when + " (mark cleared before)", base=dark_base)
            check_field(after, "m_change", when, mark=REFUSED)
            if program.ended():
                fail("the window ended during the switch: " + program.end_report())
        finally:
            program.stop()


def mark_and_clear(env, window):
    light_base = rgb(BREEZE["Colors:View"]["BackgroundNormal"])
    check_field(mark_fields(env, window), "m_adres", "Breeze, marked", mark=CORRECTED)
    # Back to normal with a click: the theme's background again.
    click_field(env, window, "m_adres")
    pointer_away(env, window)
    cleared = picture_when(env, window, lambda p: p.field("m_adres")[0] != CORRECTED)
    check_field(cleared, "m_adres", "Breeze, mark cleared", base=light_base)


def main():
    tarvik = sys.argv[1]
    need_tools("Xvfb", "xdotool", "import", "dbus-daemon", "dbus-send")
    with scratch_folder() as work, xvfb() as display:
        shots = os.environ.get("TARVIK_THEME_SHOTS", work)
        themes = [("light", {}), ("Breeze Dark", KDE_ENV), ("Adwaita dark", GTK_ENV)]
        for theme, extra_env in themes:
            for language in LANGUAGES:
                marks_in_theme(tarvik, work, display, theme, extra_env, language, shots)
        theme_switched_while_running(tarvik, work, display)
        print("PASS: the marks and the fields read in every theme and after a switch")


if __name__ == "__main__":
    main()
