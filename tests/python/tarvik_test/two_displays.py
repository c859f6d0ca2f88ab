"""Two emulated displays of their own serial numbers and the window's choice between them, the
same steps for the Linux window on its own Xvfb and the Windows window under Wine.

The window talks to the last display listed; the drop-down list in the connection panel's place
picks the other one with the mouse and the keyboard, and "Read settings" then goes to it. The
pick holds while the chosen display is away (the other one is talked to meanwhile) and comes
back when a display of its serial is plugged in again under another emulator id."""
import time

from tarvik_test import emulator as display
from tarvik_test import places
from tarvik_test.checks import TIMEOUT, fail
from tarvik_test.x11 import click, keys

# The connection panel, where the list of displays lies: the status bar's panel 1, which starts
# 400 pixels in (after panel 0) and is 148 x 20 inside its frame.
CONNECTION_PANEL = (places.place("StatusBar")[0] + 400 + 74, places.place("StatusBar")[1] + 12)


class WindowDriver:
    """The mouse and the keyboard on the window's client area, which starts at origin in the X
    window (Wine's own frame may be around it)."""

    def __init__(self, env, window, origin=(0, 0)):
        self.env, self.window, self.origin = env, window, origin

    def click(self, point):
        click(self.env, self.window, (point[0] + self.origin[0], point[1] + self.origin[1]))

    def keys(self, *names):
        keys(self.env, *names)


class Steps:
    """driver: a WindowDriver; emulator: send(obj) and next_line(timeout) of the emulator's
    end; settle: how long a plug or an unplug takes to reach the window; timeout: how long an
    answer to a click may take."""

    def __init__(self, driver, emulator, settle=1.0, timeout=TIMEOUT):
        self.driver, self.emulator = driver, emulator
        self.settle, self.timeout = settle, timeout

    def plug(self, device_id, serial):
        self.emulator.send(display.plug(device_id, serial=serial))
        time.sleep(self.settle)

    def unplug(self, device_id):
        self.emulator.send(display.unplug(device_id))
        time.sleep(self.settle)

    def read_goes_to(self, device_id):
        """Clicks "Read settings" and checks that its frame went to device_id, and only
        there."""
        self.driver.click(places.middle(places.READ_SETTINGS))
        msg = self.emulator.next_line(self.timeout)
        if msg != display.command(display.READ_SETTINGS, device_id):
            fail(f"Read settings should have gone to {device_id}; the emulator heard {msg}")
        extra = self.emulator.next_line(0.5)
        if extra is not None:
            fail(f"a second output line after one click: {extra}")
        print("Read settings went to", device_id)

    def pick_first_entry(self):
        """Opens the list with a click on the connection panel and takes its first entry with
        the keyboard."""
        self.driver.click(CONNECTION_PANEL)
        time.sleep(0.5)
        self.driver.keys("Home", "Return")
        time.sleep(0.5)


def chosen_by_serial(steps):
    """The whole walk: the last listed display first, then the one picked, kept by its serial
    number while it is away and when it comes back under another id."""
    steps.plug("d1", "SN-A")
    steps.plug("d2", "SN-B")
    steps.read_goes_to("d2")  # the last one listed, as with no choice
    steps.pick_first_entry()
    steps.read_goes_to("d1")
    steps.unplug("d1")
    steps.read_goes_to("d2")
    steps.plug("d3", "SN-A")  # the chosen serial again, listed last
    steps.plug("d4", "SN-C")  # and one more after it: the choice still wins
    steps.read_goes_to("d3")
