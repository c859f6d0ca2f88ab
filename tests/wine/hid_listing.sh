#!/usr/bin/env bash
# The Windows HID backend's listing under Wine: tarvik-cli.exe lists the HID class (Wine's own
# HID mouse and keyboard are there, no display), reads each device's name with no access rights,
# opens none of them for reading and writing, registers its device-change window and ends with 0
# (as docs/cli.md says of `list`); with no display the other commands end with 2 ("no display").
# Overlapped reading and the device-change notices themselves need a real Windows machine with a
# display: Wine has no display to read and nothing to plug in.
#
# Usage: tests/wine/hid_listing.sh WINE_RUN TARVIK_CLI_EXE
#   WINE_RUN: the build's wine_run.sh (its prefix made by the wine fixture).
set -euo pipefail

run=$1
exe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "hid_listing: $*" >&2
  echo "--- standard output" >&2
  cat "$work/out" >&2
  echo "--- standard error" >&2
  cat "$work/err" >&2
  exit 1
}

run_cli() {
  set +e
  QT_LOGGING_RULES='tarvik.*=true' QT_FORCE_STDERR_LOGGING=1 timeout 120 "$run" "$exe" "$@" \
    >"$work/out" 2>"$work/err"
  rc=$?
  set -e
}

run_cli list
[[ $rc -eq 0 ]] || fail "list ended with $rc, not 0"
# One line per device: PATH, display|other, read/write|no access, NAME.
listed=$(grep -c . "$work/out" || true)
[[ $listed -gt 0 ]] || fail "the HID class listed nothing, and Wine has its own mouse and keyboard"
if awk -F'\t' '$2 != "other" || $3 != "no access" || $4 == "" { bad = 1 } END { exit !bad }' \
  "$work/out"; then
  fail "a device is taken for the display, has no name, or was marked for reading and writing"
fi
grep -q 'watching the HID interface class for device changes' "$work/err" ||
  fail "the device-change window was not registered"

run_cli contrast get
[[ $rc -eq 2 ]] || fail "contrast get without a display ended with $rc, not 2 (no display)"
grep -q "$listed device(s) listed, 0 display(s) chosen" "$work/err" ||
  fail "contrast get did not see the same $listed device(s) and no display"

echo "hid_listing: $listed device(s) listed, none the display, none opened for reading and writing"
