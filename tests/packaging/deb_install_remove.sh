#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it into a scratch root with dpkg,
# checks that every file is in place, that the tools start, that the menu entry, the AppStream
# metadata and the manual pages are valid and that bash-completion finds the completion, then
# removes the package and checks that nothing is left behind.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/tarvik_*.deb)
echo "package: $(basename "$deb")"

# The platform plugins: the package that ships Qt's X11 plugin is a dependency, so that the
# window opens on an install without recommends; the one that ships the Wayland plugins is
# recommended. Which packages ship them is asked of this machine's dpkg, so that a plugin moving
# to another Debian package shows here.
field_names() { dpkg-deb -f "$deb" "$1" | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g'; }
plugin_package() { { dpkg -S "*/qt6/plugins/platforms/$1" 2>/dev/null || true; } | head -n1 | cut -d: -f1; }
for want in "Depends libqxcb.so" "Recommends libqwayland-generic.so"; do
  read -r field plugin <<<"$want"
  package=$(plugin_package "$plugin")
  [ -n "$package" ] || { echo "no installed package ships the platform plugin $plugin"; exit 1; }
  field_names "$field" | grep -qx "$package" ||
    { echo "$field does not name $package (platform plugin $plugin): $(dpkg-deb -f "$deb" "$field")"; exit 1; }
  echo "$field names $package, which ships $plugin"
done
# Qt's own texts in Polish: the package with Qt's translation is recommended.
qm_package=$({ dpkg -S "*/qt6/translations/qtbase_pl.qm" 2>/dev/null || true; } | head -n1 | cut -d: -f1)
[ -n "$qm_package" ] || { echo "no installed package ships qtbase_pl.qm"; exit 1; }
field_names Recommends | grep -qx "$qm_package" ||
  { echo "Recommends does not name $qm_package (qtbase_pl.qm): $(dpkg-deb -f "$deb" Recommends)"; exit 1; }
echo "Recommends names $qm_package, which ships qtbase_pl.qm"

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# Minimal systems often keep manual pages and documentation out of every install
# (path-exclude in /etc/dpkg/dpkg.cfg.d); the test installs the whole package regardless.
dpkg_root=(dpkg --root="$root" --force-depends --force-not-root --log=/dev/null --path-include='/*')

# The scratch root has no other packages: dependency warnings are expected there.
"${dpkg_root[@]}" -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
expected=(
  usr/bin/tarvik
  usr/bin/tarvik-cli
  "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tarvik/tarvik-emulator.so"
  usr/lib/udev/rules.d/70-tarvik.rules
  usr/share/applications/tarvik.desktop
  usr/share/mime/packages/tarvik.xml
  usr/share/metainfo/pl.tarvik.modbuspc.metainfo.xml
  usr/share/icons/hicolor/48x48/apps/tarvik.png
  usr/share/icons/hicolor/scalable/apps/tarvik.svg
  usr/share/man/man1/tarvik.1.gz
  usr/share/man/man1/tarvik-cli.1.gz
  usr/share/bash-completion/completions/tarvik-cli
  usr/share/doc/tarvik/copyright
  usr/share/doc/tarvik/changelog.gz
)
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || { echo "missing after install: /$f"; exit 1; }
done
version=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/tarvik" --version 2>/dev/null) || true
[[ "$version" == *"1.00"* ]] || { echo "installed tarvik does not start: '$version'"; exit 1; }
"$root/usr/bin/tarvik-cli" --help >/dev/null || { echo "installed tarvik-cli does not start"; exit 1; }
# The emulator module as installed: tarvik-cli finds it in the package's library folder (an
# emulator that is not there is the error it reports after the module is loaded).
emulator_out=$("$root/usr/bin/tarvik-cli" --emulator "$work/no-emulator.sock" list 2>&1) && \
  { echo "tarvik-cli --emulator succeeded without an emulator"; exit 1; }
[[ "$emulator_out" == *"Cannot connect to the emulator"* ]] ||
  { echo "installed tarvik-cli does not load its emulator module: $emulator_out"; exit 1; }

# The menu entry and the software-centre entry as installed.
desktop-file-validate "$root/usr/share/applications/tarvik.desktop"
# The saved configurations' type as installed: the MIME database built from it knows the
# extension, and the menu entry opens that type with the file.
mime=$work/mime
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/tarvik.xml" "$mime/packages/"
update-mime-database "$mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log"; exit 1; }
grep -qx 'application/x-tarvik-config:\*\.tarvikcfg' "$mime/globs" ||
  { echo "the MIME database does not know *.tarvikcfg:"; cat "$mime/globs"; exit 1; }
grep -qx 'MimeType=application/x-tarvik-config;' "$root/usr/share/applications/tarvik.desktop" ||
  { echo "the desktop file does not open application/x-tarvik-config"; exit 1; }
grep -qx 'Exec=tarvik %f' "$root/usr/share/applications/tarvik.desktop" ||
  { echo "the desktop file does not hand the file to tarvik"; exit 1; }
appstreamcli validate --no-net --pedantic --strict \
  "$root/usr/share/metainfo/pl.tarvik.modbuspc.metainfo.xml"

# The manual pages: compressed without name and time stamp (gzip -9n), and readable by man
# without a warning.
for page in tarvik tarvik-cli; do
  gz=$root/usr/share/man/man1/$page.1.gz
  [ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ')" = "0000000000" ] ||
    { echo "$page.1.gz keeps a file name or a time stamp"; exit 1; }
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man $page:"; echo "$warnings"; exit 1; }
done

# bash-completion finds the completion by the command's name in the installed tree.
found=$(XDG_DATA_DIRS=$root/usr/share bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion tarvik-cli && complete -p tarvik-cli')
[[ "$found" == "complete -F _tarvik_cli tarvik-cli" ]] ||
  { echo "bash-completion does not load the installed completion: '$found'"; exit 1; }

"${dpkg_root[@]}" -r tarvik >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
left=$(cd "$root" && find . -path ./var -prune -o -type f -print | head -n 5)
if [ -n "$left" ]; then
  echo "left behind after removal:"; echo "$left"; exit 1
fi
echo "installed and removed cleanly"
