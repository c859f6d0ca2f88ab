#!/bin/busybox sh
# Init of the virtual machine that runs the Windows build under Wine against displays the kernel
# makes: loads the modules of /lib/modules/load-order (hid, uhid, the USB gadget's, 9p and
# virtio), mounts the build machine's root (shared read-only, mount tag hostroot) at /host with
# the kernel's file systems and empty writable ones (tmpfs) where programs write (keeping the
# folders named by tarvik_keep seen, wherever they lie), and runs the
# step script named on the kernel's command line (tarvik_steps) inside it (chroot), giving it
# the file named by tarvik_env: Wine, Xvfb, udev and the project's builds run from there as they
# are. Prints one verdict line on the serial console, then powers the machine off.
/bin/busybox mount -t devtmpfs devtmpfs /dev
exec 0</dev/console 1>/dev/console 2>&1
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys

. /etc/vm_boot.sh
load_modules

mkdir -p /host /dev/shm /dev/pts
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=512000 hostroot /host ||
  finish "FAIL (the build machine's root could not be mounted)"
mount -o bind /dev /host/dev
mount -t devpts devpts /host/dev/pts
mount -t tmpfs tmpfs /host/dev/shm
mount -t proc proc /host/proc
mount -t sysfs sysfs /host/sys
# The scratch folders get empty tmpfs; a folder named in tarvik_keep (a checkout, a build or the
# prefix in /tmp) that lies below one is held aside first and bound back to its place after.
scratch="tmp run var/tmp var/lib/xkb root"
below_scratch() {
  for d in $scratch; do
    case "$1" in "/$d"/*) return 0 ;; esac
  done
  return 1
}
held=
n=0
for folder in $(echo "${tarvik_keep:-}" | tr ',' ' '); do
  below_scratch "$folder" || continue
  n=$((n + 1))
  mkdir -p "/held/$n" && mount -o bind "/host$folder" "/held/$n" ||
    finish "FAIL (the folder $folder of the build machine could not be held)"
  held="$held $n:$folder"
done
for d in $scratch; do
  [ -d "/host/$d" ] && mount -t tmpfs tmpfs "/host/$d"
done
for entry in $held; do
  folder=${entry#*:}
  mkdir -p "/host$folder" && mount -o bind "/held/${entry%%:*}" "/host$folder" ||
    finish "FAIL (the folder $folder of the build machine could not be put back)"
done

[ -n "${tarvik_steps:-}" ] || finish "FAIL (no tarvik_steps on the kernel's command line)"
# shellcheck disable=SC2154 # both from the kernel's command line
chroot /host /bin/bash "$tarvik_steps" "${tarvik_env:-}"
rc=$?
if [ "$rc" -eq 0 ]; then
  finish "PASS (every step passed)"
else
  echo "--- kernel messages"
  dmesg | tail -n 40
  finish "FAIL ($rc steps failed)"
fi
