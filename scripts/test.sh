#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file keeps the repository's .clang-format,
# builds everything with warnings as errors and runs every test: the plain build (with the virtual-machine test of the real HID path and the Debian package),
# then the AddressSanitizer + UndefinedBehaviorSanitizer build, then the ThreadSanitizer build
# of the link tests, then the Windows build with its tests under Wine (among them its programs
# against kernel HID devices in the virtual machine, with the plain build's display programs)
# and its zip and installer, then each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# clang-format 14 (Debian's); another version may format the same file differently.
echo "=== format check"
find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort |
  xargs clang-format-14 --dry-run --Werror

# Python's byte code is made by each run of the Python tests and never belongs in git.
echo "=== generated files in git"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  if git ls-files | grep -E '(^|/)__pycache__/|\.py[co]$'; then
    echo "git holds the Python byte code listed above (.gitignore keeps __pycache__/ out)"
    exit 1
  fi
fi

run_preset() {
  local preset=$1
  shift
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs" "$@"
  echo "=== $preset tests"
  ctest --preset "$preset" -j"$jobs"
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
# The leak check skips what system libraries keep to the end (tests/lsan.supp names them).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

run_preset dev
run_preset asan
run_preset tsan --target tests_link
run_preset windows

echo "=== fuzzing"
scripts/fuzz.sh
