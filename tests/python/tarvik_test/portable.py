"""A portable copy of a program: the executable in a folder of its own with the config.ini it
finds beside it (the place the program takes when it may write there), so that every start of
a test has a config.ini of the test's."""
import os
import shutil

# The emulator module beside the executable, as an unpacked folder has it: --emulator loads it
# from there.
EMULATOR_MODULES = ("tarvik-emulator.so", "tarvik-emulator.dll")


class PortableCopy:
    def __init__(self, folder, exe):
        self.folder, self.exe = folder, exe
        self.ini = os.path.join(folder, "config.ini")

    def ini_text(self):
        with open(self.ini) as f:
            return f.read()

    def ini_bytes(self):
        with open(self.ini, "rb") as f:
            return f.read()


def portable_copy(program, work, name="copy", config=None, exe_name=None, owner=None):
    """Copies program into the new folder work/name, with the emulator module when one lies
    beside it, and the config.ini it starts with; the copy.

    config: the text (str) or the exact bytes (bytes, for Windows line ends) of config.ini, or
    None for no file. exe_name: the copy's file name (by default the program's own). owner: a
    user id that then owns the folder (mode 0700, as a user's own folder) and config.ini, for a
    start as that user."""
    folder = os.path.join(work, name)
    os.mkdir(folder)
    exe = os.path.join(folder, exe_name or os.path.basename(program))
    shutil.copy2(program, exe)
    beside = os.path.dirname(os.path.abspath(program))
    for module in EMULATOR_MODULES:
        if os.path.exists(os.path.join(beside, module)):
            shutil.copy2(os.path.join(beside, module), folder)
    copy = PortableCopy(folder, exe)
    if config is not None:
        with open(copy.ini, "wb") as f:
            f.write(config.encode() if isinstance(config, str) else config)
    if owner is not None:
        os.chown(folder, owner, owner)
        os.chmod(folder, 0o700)
        if config is not None:
            os.chown(copy.ini, owner, owner)
    return copy
