#!/usr/bin/env bash
# Boots the test virtual machine and reads its verdict.
# Usage: run_vm_test.sh WORK_DIR PROGRAM...
# Picks the newest kernel under /boot whose modules (with uhid) are installed, builds the
# initramfs (build_initramfs.sh), boots it with qemu's software emulation, bounded by a
# time-out, and looks for the "VM-VERDICT:" line on the serial console.
# Exit: 0 pass, 1 fail (also when the verdict line is missing, or when qemu, a kernel with its
# modules or busybox is not installed: scripts/setup.sh installs qemu-system-x86,
# linux-image-amd64 and busybox-static).
set -uo pipefail

work=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
vm_timeout=${TARVIK_VM_TIMEOUT:-450}

fail() {
  echo "FAIL: $*"
  exit 1
}

qemu=$(command -v qemu-system-x86_64) || fail "qemu-system-x86_64 is not installed"
busybox=$(command -v busybox) || fail "busybox is not installed"

kernel=
for image in $(ls -1 /boot/vmlinuz-* 2>/dev/null | sort -V -r); do
  kver=${image#/boot/vmlinuz-}
  if grep -qE '/uhid\.ko(\.[a-z]+)?:' "/lib/modules/$kver/modules.dep" 2>/dev/null; then
    kernel=$image
    break
  fi
done
[ -n "$kernel" ] || fail "no kernel under /boot with its modules (uhid) in /lib/modules"
[ -r "$kernel" ] || fail "$kernel is not readable"

mkdir -p "$work"
image="$work/initramfs.cpio"
log="$work/console.log"
rm -f "$log"
echo "kernel $kernel, qemu $qemu, busybox $busybox"
"$here/build_initramfs.sh" "$image" "$work/root" "$kver" "$busybox" "$@" ||
  fail "could not build the initramfs"

# TARVIK_VM_SHARE_ROOT=1 shares this machine's root read-only into the machine (9p, mount tag
# hostroot), for programs that run from it as they are (Wine with its prefix); Wine's processes
# fault in the guest kernel on an emulated CPU with SMAP, so that CPU goes without it.
cpu=max memory=1024 share=()
if [ -n "${TARVIK_VM_SHARE_ROOT:-}" ]; then
  cpu=max,-smap memory=2048
  share=(-virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap)
fi

start=$(date +%s)
timeout --kill-after=10 "$vm_timeout" "$qemu" \
  -accel tcg -cpu "$cpu" -m "$memory" -smp 1 "${share[@]}" \
  -kernel "$kernel" -initrd "$image" \
  -append "console=ttyS0 panic=-1 quiet ${TARVIK_VM_APPEND:-}" \
  -display none -monitor none -serial "file:$log" -no-reboot </dev/null
qemu_rc=$?
seconds=$(($(date +%s) - start))

tr -d '\r' <"$log" >"$log.txt" 2>/dev/null || : >"$log.txt"
grep -E '^(VM-|CHECK |device change|  )' "$log.txt"
verdict=$(grep -E '^VM-VERDICT: ' "$log.txt" | tail -n1)
echo "machine ran ${seconds}s (qemu exit $qemu_rc)"
if [ -z "$verdict" ]; then
  [ "$qemu_rc" -eq 124 ] && echo "qemu was stopped after ${vm_timeout}s"
  echo "--- last lines of the console"
  tail -n 40 "$log.txt"
  fail "no verdict line on the console: the machine did not finish its steps"
fi
case "$verdict" in
  "VM-VERDICT: PASS"*) exit 0 ;;
  *)
    echo "--- console"
    cat "$log.txt"
    fail "${verdict#VM-VERDICT: }"
    ;;
esac
