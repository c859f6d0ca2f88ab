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
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11_session import (TIMEOUT, Program, fail, geometry, session_env,  # noqa: E402
                         start_session_bus, start_xvfb, wait_for_window, xdotool)

READABLE = 4.5
CORRECTED = (192, 220, 192)
REFUSED = (253, 124, 102)
LANGUAGES = {"Polish": "[Options]\nLanguage=0\n", "English": "[Options]\nLanguage=1\n"}

# Fields of the Master panel (the mode the window starts in), in the window: GroupBox4 at (8, 0),
# the panel at (10, 111) in it, the fields 104 x 21 at x 521 of the panel.
FIELDS = {"m_timeout": (539, 197), "m_change": (539, 253), "m_adres": (539, 307)}
FIELD_SIZE = (104, 21)
SAVE_SETTINGS = (425, 370)  # the middle of "Save settings", (347, 351) in GroupBox4, 141 x 39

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
        r = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"], env=env,
                           capture_output=True, timeout=20)
        if r.returncode != 0 or len(r.stdout) != self.width * height * 3:
            fail("import could not take a picture of the window")
        self.data = r.stdout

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
        left, top = FIELDS[name]
        counts = {}
        for y in range(top + 3, top + FIELD_SIZE[1] - 3):
            for x in range(left + 3, left + FIELD_SIZE[0] - 3):
                p = self.pixel(x, y)
                counts[p] = counts.get(p, 0) + 1
        background = max(counts, key=counts.get)
        text = max(counts, key=lambda p: contrast(p, background))
        return background, text, contrast(text, background)


def type_into(env, window, name, text):
    x, y = FIELDS[name]
    xdotool(env, "mousemove", "--window", window, str(x + 50), str(y + 10), "click", "1")
    xdotool(env, "key", "ctrl+a", "BackSpace")
    xdotool(env, "type", text)


def click_field(env, window, name):
    x, y = FIELDS[name]
    xdotool(env, "mousemove", "--window", window, str(x + 90), str(y + 10), "click", "1")


def picture_when(env, window, ready):
    """Screenshots of the window until ready(picture) holds or TIMEOUT has passed (the window
    draws a change a moment after what caused it); the last one, which the checks then judge."""
    deadline = time.time() + TIMEOUT
    picture = Picture(env, window)
    while not ready(picture) and time.time() < deadline:
        time.sleep(0.2)
        picture = Picture(env, window)
    return picture


def pointer_away(env, window):
    """The pointer away from the fields, so that its shape covers none of them."""
    xdotool(env, "mousemove", "--window", window, "300", "60")


def mark_fields(env, window):
    """The address out of range (corrected: green), the screen change time not a number
    (refused: red); the window once both marks show."""
    type_into(env, window, "m_adres", "999")
    type_into(env, window, "m_change", "x")
    xdotool(env, "mousemove", "--window", window, *map(str, SAVE_SETTINGS), "click", "1")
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


class Tool:
    """A copy of the executable in a folder of its own, with config.ini beside it."""

    def __init__(self, tarvik, work, name, config):
        self.folder = os.path.join(work, name)
        os.mkdir(self.folder)
        self.exe = os.path.join(self.folder, "tarvik")
        shutil.copy2(tarvik, self.exe)
        with open(os.path.join(self.folder, "config.ini"), "w") as f:
            f.write(config)


def marks_in_theme(tarvik, work, display, theme, extra_env, language, shots):
    config_home = os.path.join(work, f"config-{theme}-{language}")
    os.mkdir(config_home)
    if theme == "Breeze Dark":
        write_kdeglobals(config_home, BREEZE_DARK)
    env = session_env(display, XDG_CONFIG_HOME=config_home, **extra_env)
    tool = Tool(tarvik, work, f"{theme}-{language}".replace(" ", "-"), LANGUAGES[language])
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
    config_home = os.path.join(work, "config-switch")
    os.mkdir(config_home)
    write_kdeglobals(config_home, BREEZE)
    bus, address = start_session_bus(work)
    env = session_env(display, XDG_CONFIG_HOME=config_home, **KDE_ENV)
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    tool = Tool(tarvik, work, "switch", LANGUAGES["English"])
    program = Program([tool.exe], env)
    try:
        window = wait_for_window(env, program)
        light_base = rgb(BREEZE["Colors:View"]["BackgroundNormal"])
        check_field(mark_fields(env, window), "m_adres", "Breeze, marked", mark=CORRECTED)
        # Back to normal with a click: the theme's background again.
        click_field(env, window, "m_adres")
        pointer_away(env, window)
        cleared = picture_when(env, window, lambda p: p.field("m_adres")[0] != CORRECTED)
        check_field(cleared, "m_adres", "Breeze, mark cleared", base=light_base)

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
        bus.terminate()
        bus.wait(timeout=10)


def main():
    tarvik = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "import", "dbus-daemon", "dbus-send"):
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")
    work = tempfile.mkdtemp()
    shots = os.environ.get("TARVIK_THEME_SHOTS", work)
    xvfb, display = start_xvfb()
    try:
        themes = [("light", {}), ("Breeze Dark", KDE_ENV), ("Adwaita dark", GTK_ENV)]
        for theme, extra_env in themes:
            for language in LANGUAGES:
                marks_in_theme(tarvik, work, display, theme, extra_env, language, shots)
        theme_switched_while_running(tarvik, work, display)
        print("PASS: the marks and the fields read in every theme and after a switch")
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
