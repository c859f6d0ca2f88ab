#!/usr/bin/env bash
# The Windows build under Wine against real kernel HID devices, in the test virtual machine.
# Usage: run_vm_wine_test.sh WORK_DIR WINE_RUN WINE_SERVER TARVIK_EXE CLI_EXE UHID_DISPLAY
#                            GADGET_DISPLAY [FOLDER...]
# FOLDERs: further folders the programs need (the build trees, with the Qt they run with).
# Makes a Wine prefix (wine_run.sh with TARVIK_WINEPREFIX) with Wine's HID bus driver set
# to hand over hidraw nodes: "Enable SDL"=0 (Wine starts its udev bus only with SDL off) and
# "DisableInput"=1 (no stray input device without a name), and the visual styles off (below).
# Then boots the machine with this machine's root shared read-only (run_vm_test.sh,
# TARVIK_VM_SHARE_ROOT), where vm_wine_steps.sh runs the programs as they are. The machine lays
# empty folders over /tmp and the other scratch folders of that root; the folders named on its
# command line (tarvik_keep: the checkout, the programs' folders, the FOLDERs and the prefix's)
# stay seen there wherever they lie. The prefix is made in a folder of its own under /tmp, so
# that every run goes through that path, and is removed at the end.
# Exit: 0 pass, 1 fail.
set -euo pipefail

work=$1 wine_run=$2 wine_server=$3 tarvik_exe=$4 cli_exe=$5 uhid_display=$6 gadget_display=$7
shift 7
here=$(cd "$(dirname "$0")" && pwd)
checkout=$(cd "$here/../.." && pwd)

for f in "$tarvik_exe" "$cli_exe" "$uhid_display" "$gadget_display"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "FAIL: $f is missing (the Linux build makes the displays)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
scratch=$(mktemp -d /tmp/tarvik-vm-wine.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
export TARVIK_WINEPREFIX=$prefix
echo "making the prefix $prefix"
env -u DISPLAY -u WAYLAND_DISPLAY "$wine_run" wineboot --init
key='HKLM\System\CurrentControlSet\Services\winebus'
"$wine_run" reg add "$key" /v "Enable SDL" /t REG_DWORD /d 0 /f
"$wine_run" reg add "$key" /v DisableInput /t REG_DWORD /d 1 /f
# Windows' visual styles off. Qt's Windows style then draws no button through a theme bitmap:
# converting such a bitmap, which starts a memory mapping, Qt reads with an AVX2 masked load
# whose masked-off lanes lie in the page before it. A real processor does not fault there; the
# machine's emulated one (qemu 7.2's TCG) does, and the window dies with a page fault.
"$wine_run" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' \
  /v ThemeActive /t REG_SZ /d 0 /f
"$wine_run" --wait-prefix

# The folders the machine must see, as one comma-separated list on its command line (which has
# no quoting): the checkout (the step scripts), the programs', the builds' and the prefix's.
keep=
for folder in "$checkout" "$scratch" "$(dirname "$wine_run")" "$(dirname "$tarvik_exe")" \
  "$(dirname "$cli_exe")" "$(dirname "$uhid_display")" "$(dirname "$gadget_display")" "$@"; do
  folder=$(realpath -m "$folder")
  case "$folder" in
    *[[:space:],]*) echo "FAIL: the folder '$folder' has a blank or a comma in its name"; exit 1 ;;
  esac
  keep=${keep:+$keep,}$folder
done

cat >"$scratch/env" <<EOF
WINE_RUN='$wine_run'
WINE_SERVER='$wine_server'
WINE_PREFIX='$prefix'
TARVIK_EXE='$tarvik_exe'
CLI_EXE='$cli_exe'
UHID_DISPLAY='$uhid_display'
GADGET_DISPLAY='$gadget_display'
WINDOW_SCRIPT='$here/vm_wine_window.py'
export PYTHONPATH='$checkout/tests/python'
TARVIK_VM_WINE_STEPS='${TARVIK_VM_WINE_STEPS:-}'
EOF

# Every Windows program start costs the one emulated processor seconds of Wine's own: on a
# loaded build machine the steps take more than the Linux machine's 450 s (ctest allows 900).
TARVIK_VM_TIMEOUT=${TARVIK_VM_TIMEOUT:-600} \
  TARVIK_VM_INIT=$here/vm_wine_init.sh \
  TARVIK_VM_MODULES="virtio_pci 9pnet_virtio 9p" \
  TARVIK_VM_SHARE_ROOT=1 \
  TARVIK_VM_APPEND="tarvik_steps=$here/vm_wine_steps.sh tarvik_env=$scratch/env tarvik_keep=$keep" \
  "$here/run_vm_test.sh" "$work/vm"
