"""Where the window's controls are by design, for tests that click them or read their pixels.

Each control: its holder and its left, top, width and height in the holder, as designed (the
window, TFMain, holds the rest). The rows are those of the window's layout test
(tests/app/test_layout.cpp), which checks them against the window itself; the script tests'
library check (tests/python/check_library.py) ties the two tables.
"""

CLIENT_SIZE = (665, 537)  # the window's client area: TFMain

DESIGNED = {
    "GroupBox4": ("TFMain", 8, 0, 657, 401),  # Work mode configuration
    "StatusBar": ("TFMain", 0, 513, 665, 24),
    "BitBtn1": ("GroupBox4", 347, 351, 141, 39),  # Save settings
    "BitBtn2": ("GroupBox4", 494, 351, 141, 39),  # Read settings
    "GroupBox1": ("TFMain", 8, 407, 655, 100),  # Device settings
    "BitBtn3": ("GroupBox1", 311, 21, 75, 28),  # Save baud rate
    "BitBtn5": ("GroupBox1", 311, 61, 75, 28),  # Save contrast
    # The language picker, moved at start-up into the status bar, 115 from its right end.
    "siLangCombo1": ("StatusBar", 550, 2, 100, 22),
    "mode2_panel": ("GroupBox4", 10, 111, 636, 234),  # the Master panel
    "m_freq": ("mode2_panel", 521, 32, 104, 21),  # Interval [ms]
    "m_timeout": ("mode2_panel", 521, 86, 104, 21),  # Timeout [ms]
    "m_change": ("mode2_panel", 521, 142, 104, 21),  # Change screen [ms]
    "m_adres": ("mode2_panel", 521, 196, 104, 21),  # Device address
    "m1_reg": ("mode2_panel", 69, 45, 121, 21),  # Register 1 address
}

# Names for the controls the tests use by what they do.
SAVE_SETTINGS, READ_SETTINGS, LANGUAGE_PICKER = "BitBtn1", "BitBtn2", "siLangCombo1"
SAVE_BAUD_RATE, SAVE_CONTRAST = "BitBtn3", "BitBtn5"


def place(name):
    """(left, top, width, height) of the control in the window's client area."""
    holder, left, top, width, height = DESIGNED[name]
    while holder != "TFMain":
        holder, holder_left, holder_top = DESIGNED[holder][:3]
        left, top = left + holder_left, top + holder_top
    return left, top, width, height


def middle(name):
    """The control's middle in the client area: where a click presses it."""
    left, top, width, height = place(name)
    return left + width // 2, top + height // 2


def inside(name, left=3, top=3, right=3, bottom=3):
    """(left, top, right, bottom) of the control's inside in the client area: its place
    without the given margins (its frame)."""
    x, y, width, height = place(name)
    return x + left, y + top, x + width - right, y + height - bottom
