#!/bin/busybox sh
# Init of the test virtual machine: mounts what the HID stack and the programs need, loads the
# modules of /lib/modules/load-order (hid, hid-generic, uhid, and the USB ones of the udev rule
# step), runs the check steps of /etc/vm_steps.sh and prints one
# verdict line on the serial console, then powers the machine off. No udev daemon runs: the
# programs see the kernel's own uevents.
/bin/busybox mount -t devtmpfs devtmpfs /dev
exec 0</dev/console 1>/dev/console 2>&1
export PATH=/opt/tarvik/bin:/bin
export HOME=/tmp LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
mkdir -m 700 "$XDG_RUNTIME_DIR"
. /etc/vm_env

. /etc/vm_boot.sh
load_modules
[ -e /run/udev/control ] || echo "VM-BOOT: no udev daemon: programs hear the kernel's uevents"

. /etc/vm_steps.sh
# Steps a benchmark run brings along (build_initramfs.sh, TARVIK_VM_STEPS_FILE).
if [ -f /etc/vm_extra_steps.sh ]; then . /etc/vm_extra_steps.sh; fi
if run_steps; then
  finish "PASS ($steps_passed steps passed)"
else
  echo "--- kernel messages"
  dmesg | tail -n 40
  finish "FAIL ($steps_failed of $((steps_passed + steps_failed)) steps failed)"
fi
