"""What the script tests share: a failure that ends the test, bounded waits, started programs,
the X server and its windows, the window against an emulator of its own (sessions), portable
copies of the programs, the emulator's end of --emulator, the window's designed places, and the
Windows programs under Wine.

CTest puts tests/python on PYTHONPATH for every script test; run a script by hand with
PYTHONPATH=tests/python."""
