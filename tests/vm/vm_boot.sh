# The start shared by the test virtual machines' init scripts, sourced by them: finish prints the
# verdict line and powers the machine off; load_modules loads /lib/modules/load-order (each
# module after what it depends on) and checks that /dev/uhid is there.

finish() {
  echo "VM-VERDICT: $1"
  sync
  poweroff -f
  sleep 5
}

load_modules() {
  echo "VM-BOOT: kernel $(uname -r), $(nproc) cpu"
  for m in $(cat /lib/modules/load-order); do
    insmod "/lib/modules/$m" || finish "FAIL (module $m did not load)"
  done
  [ -c /dev/uhid ] || finish "FAIL (no /dev/uhid)"
}
