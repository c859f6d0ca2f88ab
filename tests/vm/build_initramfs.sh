#!/usr/bin/env bash
# Builds the initramfs of the test virtual machine.
# Usage: build_initramfs.sh OUT.cpio STAGING_DIR KERNEL_VERSION BUSYBOX ITEM...
# An ITEM is a program, which goes to /opt/tarvik/bin, or --same-path=FILE for a file that must
# keep its path (a Qt plugin, where Qt looks for it).
# The image holds busybox with its applet links, the kernel's hid, hid-generic and uhid modules
# (with what they depend on, decompressed, and their load order), the init script, the check
# steps of this folder and their library (vm_lib.sh), the items with every shared library that
# ldd names (the dynamic loader included) at the same path, fontconfig's setup and the DejaVu
# fonts when an item draws with QtGui, and /etc/vm_env with the sanitizer settings of the caller.
# For the step that runs the udev rule on the real kernel: the modules of a USB HID device made
# on the machine's own USB bus (dummy_hcd, a configfs gadget, usbhid), udevadm, the rules that
# Debian's udev and systemd packages ship (at their paths) and the project's rule where its
# package installs it (/usr/lib/udev/rules.d).
set -euo pipefail

out=$1 root=$2 kver=$3 busybox=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
moddir=/lib/modules/$kver

rm -rf "$root"
mkdir -p "$root"/{bin,dev,etc,proc,sys,tmp,run,opt/tarvik/bin,lib/modules}

# Copies a file to the same path inside the image (following links).
put() {
  mkdir -p "$root$(dirname "$1")"
  cp -L "$1" "$root$1"
}

# The shared libraries a program needs, by absolute path; none for a static program.
libraries_of() {
  ldd "$1" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' || true
}

add_program() {
  local src=$1 dest=$2
  mkdir -p "$root$(dirname "$dest")"
  cp -L "$src" "$root$dest"
  local lib
  for lib in $(libraries_of "$src"); do
    [ -e "$root$lib" ] || put "$lib"
  done
}

add_program "$busybox" /bin/busybox
for applet in $("$busybox" --list); do
  [ "$applet" = busybox ] || ln -sf busybox "$root/bin/$applet"
done

for item in "$@"; do
  case "$item" in
    --same-path=*) add_program "${item#--same-path=}" "${item#--same-path=}" ;;
    *) add_program "$item" "/opt/tarvik/bin/$(basename "$item")" ;;
  esac
done
if [ -n "$(find "$root" -name 'libQt6Gui.so*' -print -quit)" ]; then
  if [ -d /etc/fonts ]; then cp -rL /etc/fonts "$root/etc/fonts"; fi
  for font in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf; do
    if [ -f "$font" ]; then put "$font"; fi
  done
fi

# Modules: each one after what it depends on (modules.dep lists every dependency, the deepest
# last). Compressed modules are unpacked here so that the machine's insmod takes them as they are.
declare -A loaded=()
order=()
deps_of() { awk -v m="$1" -F': *' '$1 == m { print $2 }' "$moddir/modules.dep"; }
module_path() { awk -F: '{ print $1 }' "$moddir/modules.dep" | grep -E "/$1\.ko(\.xz|\.zst|\.gz)?$" | head -n1; }
add_module() {
  local rel=$1
  [ -n "${loaded[$rel]:-}" ] && return 0
  loaded[$rel]=1
  local deps dep i
  read -r -a deps <<<"$(deps_of "$rel")"
  for ((i = ${#deps[@]} - 1; i >= 0; i--)); do
    add_module "${deps[i]}"
  done
  local name
  name=$(basename "$rel")
  case "$name" in
    *.ko.xz) xz -dc "$moddir/$rel" >"$root/lib/modules/${name%.xz}"; name=${name%.xz} ;;
    *.ko.zst) zstd -qdc "$moddir/$rel" >"$root/lib/modules/${name%.zst}"; name=${name%.zst} ;;
    *.ko.gz) gzip -dc "$moddir/$rel" >"$root/lib/modules/${name%.gz}"; name=${name%.gz} ;;
    *) cp "$moddir/$rel" "$root/lib/modules/$name" ;;
  esac
  order+=("$name")
}
add_named_module() {
  local rel
  rel=$(module_path "$1")
  if [ -z "$rel" ]; then
    echo "build_initramfs: module $1 not found under $moddir" >&2
    exit 1
  fi
  add_module "$rel"
}
for m in hid hid-generic uhid; do add_named_module "$m"; done
for m in configfs dummy_hcd libcomposite usb_f_hid usbhid; do add_named_module "$m"; done
# A run that shares the build machine's file system into the machine names the modules for it.
for m in ${TARVIK_VM_MODULES:-}; do add_named_module "$m"; done
printf '%s\n' "${order[@]}" >"$root/lib/modules/load-order"

udevadm=$(command -v udevadm) || {
  echo "build_initramfs: udevadm not found (Debian: udev)" >&2
  exit 1
}
add_program "$udevadm" /bin/udevadm
for rules in $(dpkg-query -L udev systemd | grep -E '/rules\.d/[^/]+\.rules$'); do
  put "$rules"
done
mkdir -p "$root/usr/lib/udev/rules.d"
cp "$here/../../packaging/70-tarvik.rules" "$root/usr/lib/udev/rules.d/"

# A run with init steps of its own (the Windows build under Wine) names its init script.
cp "${TARVIK_VM_INIT:-$here/vm_init.sh}" "$root/init"
cp "$here/vm_boot.sh" "$root/etc/vm_boot.sh"
cp "$here/vm_steps.sh" "$root/etc/vm_steps.sh"
cp "$here/vm_lib.sh" "$root/etc/vm_lib.sh"
# A benchmark run (scripts/bench.sh vm) names its own steps, which replace the list of the tests.
if [ -n "${TARVIK_VM_STEPS_FILE:-}" ]; then cp "$TARVIK_VM_STEPS_FILE" "$root/etc/vm_extra_steps.sh"; fi
chmod 755 "$root/init"

# Sanitizer settings travel into the machine; a suppressions file goes along at its own path.
: >"$root/etc/vm_env"
for var in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  value=${!var:-}
  [ -n "$value" ] || continue
  printf "export %s='%s'\n" "$var" "$value" >>"$root/etc/vm_env"
  supp=$(sed -n 's/.*suppressions=\([^:]*\).*/\1/p' <<<"$value")
  if [ -n "$supp" ] && [ -f "$supp" ]; then put "$supp"; fi
done

(cd "$root" && find . -print0 | LC_ALL=C sort -z | cpio --null -o -H newc -R 0:0 --quiet) >"$out"
