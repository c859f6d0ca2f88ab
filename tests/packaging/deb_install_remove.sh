#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it into a scratch root with dpkg,
# checks that every file is in place and that the tools start, then removes it and checks that
# nothing is left behind.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/tarvik_*.deb)
echo "package: $(basename "$deb")"

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root=(dpkg --root="$root" --force-depends --force-not-root --log=/dev/null)

# The scratch root has no other packages: dependency warnings are expected there.
"${dpkg_root[@]}" -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
expected=(
  usr/bin/tarvik
  usr/bin/tarvik-cli
  usr/lib/udev/rules.d/70-tarvik.rules
  usr/share/applications/tarvik.desktop
  usr/share/icons/hicolor/48x48/apps/tarvik.png
  usr/share/icons/hicolor/scalable/apps/tarvik.svg
)
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || { echo "missing after install: /$f"; exit 1; }
done
version=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/tarvik" --version 2>/dev/null) || true
[[ "$version" == *"1.00"* ]] || { echo "installed tarvik does not start: '$version'"; exit 1; }
"$root/usr/bin/tarvik-cli" --help >/dev/null || { echo "installed tarvik-cli does not start"; exit 1; }

"${dpkg_root[@]}" -r tarvik >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
left=$(cd "$root" && find . -path ./var -prune -o -type f -print | head -n 5)
if [ -n "$left" ]; then
  echo "left behind after removal:"; echo "$left"; exit 1
fi
echo "installed and removed cleanly"
