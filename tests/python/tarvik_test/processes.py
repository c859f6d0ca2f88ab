"""Programs a test starts and ends, and the scratch folder it works in."""
import contextlib
import os
import shutil
import subprocess
import tempfile


def stop_process(proc):
    """Asks a started process to end (SIGTERM), and kills it when it has not within 10 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=10)


class Program:
    """A started program whose standard error and exit status the test keeps, so that a start
    that dies is reported at once with what it said, instead of being waited for."""

    def __init__(self, command, env):
        self.command = list(command)
        self.errors = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(self.command, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self.errors)

    @property
    def pid(self):
        return self.proc.pid

    def ended(self):
        return self.proc.poll() is not None

    def stderr_text(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def end_report(self):
        """How the program ended and the last lines of its standard error."""
        tail = "\n    ".join(self.stderr_text().splitlines()[-20:]) or "(nothing)"
        return f"it ended with status {self.proc.returncode}; its standard error:\n    {tail}"

    def stop(self):
        stop_process(self.proc)
        self.errors.close()


def as_user(uid, command):
    """command run as the user uid (and its group of the same number), without the
    test's supplementary groups."""
    return ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", *command]


def run(env, *args):
    """One short run of a tool: its exit status and text output, within 10 s."""
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=10)


@contextlib.contextmanager
def scratch_folder(mode=None):
    """A temporary folder for the test, removed afterwards with everything in it (folders a
    test made read-only included). mode: its permissions, when others must reach into it."""
    work = tempfile.mkdtemp()
    if mode is not None:
        os.chmod(work, mode)
    try:
        yield work
    finally:
        for root, dirs, _ in os.walk(work):
            for d in dirs:
                path = os.path.join(root, d)
                if not os.path.islink(path):
                    os.chmod(path, 0o755)
        shutil.rmtree(work, ignore_errors=True)
