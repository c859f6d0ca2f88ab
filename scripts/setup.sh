#!/usr/bin/env bash
# Installs the Debian packages the project needs, and only those that are missing.
# Usage: scripts/setup.sh [run|test]   (test adds what the test suite needs)
set -euo pipefail

run_packages=(
  cmake g++ make pkg-config
  dpkg-dev file help2man  # the package's library dependencies; the manual pages
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libhidapi-dev libudev-dev
  fonts-wine fonts-dejavu-core
  qt6-translations-l10n  # Qt's own texts (context menus, standard buttons) in Polish
)
test_packages=(
  xvfb xauth xdotool imagemagick x11-apps x11-utils
  clang libclang-rt-14-dev libbenchmark-dev clang-format-14
  libxcb1-dev  # the benchmark that times a start to its first mapped window
  qemu-system-x86 linux-image-amd64 busybox-static cpio xz-utils zstd
  udev systemd
  python3 procps
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi  # the screen-reader test
  orca speech-dispatcher locales  # what Orca says, spoken into a file; pl_PL compiled by the test
  lintian desktop-file-utils appstream bash-completion man-db shared-mime-info  # the package test
  x11-xserver-utils  # xrandr: the window against monitors that come and go
  sway qt6-wayland  # the window in a headless Wayland session
  openbox  # the window framed by a window manager, above a panel
  qt6-gtk-platformtheme  # the window in GTK's Adwaita dark theme
  # The Windows build and its tests under Wine; Qt for Windows comes prebuilt from ../shared.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix ninja-build wine64 nsis
)

wanted=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
