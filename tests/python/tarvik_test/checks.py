"""A failure that ends the test, the tools a test needs, and the one bounded wait."""
import shutil
import sys
import time

# How long the tests wait for a window, a process or an answer on this machine.
TIMEOUT = 20.0


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def need_tools(*tools):
    """Fails at once, naming the first missing one, when a program the test runs is not
    installed."""
    for tool in tools:
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh test installs it)")


def poll(predicate, timeout, interval=0.2, pause=time.sleep):
    """Asks predicate() until it answers something true or timeout seconds have passed; its
    last answer. It is asked at least once, and once more when the time is up. pause(seconds)
    passes the time between two questions (an event loop's own pump, for instance)."""
    deadline = time.monotonic() + timeout
    while True:
        answer = predicate()
        left = deadline - time.monotonic()
        if answer or left <= 0:
            return answer
        pause(min(interval, left))


def wait_until(predicate, timeout, what, interval=0.2, pause=time.sleep):
    """predicate()'s first true answer within timeout seconds (see poll); without one the test
    fails, saying what did not happen. what may be a function, asked only then (for a log as
    it stands at the end). A predicate that sees the wait is hopeless (its program ended)
    fails on its own."""
    answer = poll(predicate, timeout, interval, pause)
    if not answer:
        fail(f"{what() if callable(what) else what} (waited {timeout:g} s)")
    return answer
