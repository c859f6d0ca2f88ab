# The display's USB gadget in the test virtual machines, sourced by their step scripts: a
# configfs gadget on dummy_hcd, bound by usbhid, with the display's report descriptor. The
# display programs are tarvik-uhid-display and vm_gadget_display on the PATH, or the ones named
# by UHID_DISPLAY and GADGET_DISPLAY.

gadget=/sys/kernel/config/usb_gadget/tarvik

gadget_create() {
  grep -q configfs /proc/mounts || mount -t configfs configfs /sys/kernel/config || return 1
  mkdir -p $gadget/strings/0x409 $gadget/configs/c.1 $gadget/functions/hid.usb0 || return 1
  echo 0x1234 >$gadget/idVendor && echo 0x5678 >$gadget/idProduct &&
    echo 0 >$gadget/functions/hid.usb0/protocol &&
    echo 0 >$gadget/functions/hid.usb0/subclass &&
    echo 65 >$gadget/functions/hid.usb0/report_length &&
    "${UHID_DISPLAY:-tarvik-uhid-display}" --descriptor >$gadget/functions/hid.usb0/report_desc &&
    { [ -e $gadget/configs/c.1/hid.usb0 ] || ln -s $gadget/functions/hid.usb0 $gadget/configs/c.1/; }
}

# The sysfs path of the gadget's hidraw node on the host side, when there is one.
gadget_hidraw() {
  for h in /sys/class/hidraw/*; do
    case "$(readlink -f "$h")" in */dummy_hcd.*) echo "$h" ;; esac
  done
}

# Plugs the gadget in with product string $1 and waits for its hidraw node.
gadget_plug() {
  printf '%s' "$1" >$gadget/strings/0x409/product || return 1
  ls /sys/class/udc >$gadget/UDC || return 1
  tries=0
  until [ -n "$(gadget_hidraw)" ]; do
    [ "$tries" -ge 100 ] && { echo "  no hidraw node for the gadget \"$1\""; return 1; }
    tries=$((tries + 1))
    sleep 0.1
  done
}

gadget_unplug() {
  echo >$gadget/UDC
  tries=0
  while [ -n "$(gadget_hidraw)" ] && [ "$tries" -lt 100 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
}

gadget_pid=

# Makes the gadget when an earlier step has not, and plugs it in through vm_gadget_display.
gadget_start() {
  mkdir -p /run/udev
  [ -e $gadget/configs/c.1/hid.usb0 ] || gadget_create ||
    { echo "  the USB gadget could not be made"; return 1; }
  printf '%s' Orvalin >$gadget/strings/0x409/product || return 1
  "${GADGET_DISPLAY:-vm_gadget_display}" $gadget >/tmp/gadget.log 2>&1 &
  gadget_pid=$!
  tries=0
  until grep -q '^ready ' /tmp/gadget.log && [ -n "$(gadget_hidraw)" ]; do
    if ! kill -0 "$gadget_pid" 2>/dev/null || [ "$tries" -ge 300 ]; then
      echo "  the gadget did not become ready"
      gadget_stop
      return 1
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  echo "  gadget on $(gadget_hidraw)"
}

gadget_stop() {
  [ -n "$gadget_pid" ] || return 0
  kill -TERM "$gadget_pid" 2>/dev/null
  wait "$gadget_pid" 2>/dev/null
  gadget_pid=
  sed 's/^/  gadget: /' /tmp/gadget.log
}

with_gadget() {
  gadget_start || return 1
  "$@"
  rc=$?
  gadget_stop
  return $rc
}
