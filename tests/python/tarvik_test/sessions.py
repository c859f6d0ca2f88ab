"""The real window against an emulator of the test's own, on an X server of its own."""
import collections
import contextlib

from .emulator import Emulator
from .processes import Program, scratch_folder
from .x11 import CAPTION, session_env, wait_for_window, xvfb

Session = collections.namedtuple("Session", "work env emulator tool window")


@contextlib.contextmanager
def window_with_emulator(tarvik, arguments=lambda work: []):
    """For the with block: the program started as `tarvik --emulator PATH ARGUMENTS...` under an
    Xvfb of its own (-noreset), with its window mapped and its config.ini in a scratch folder.
    arguments(work) gives what follows the emulator's path (files it names may be written into
    work first). Afterwards the program, the emulator's connection and the X server are ended,
    the folder removed."""
    with scratch_folder() as work, xvfb() as x_display:
        emulator = Emulator(work)
        env = session_env(x_display, XDG_CONFIG_HOME=work)
        tool = Program([tarvik, "--emulator", emulator.path, *arguments(work)], env)
        try:
            emulator.accept()
            yield Session(work, env, emulator, tool, wait_for_window(env, tool, CAPTION))
        finally:
            tool.stop()
            emulator.close()
