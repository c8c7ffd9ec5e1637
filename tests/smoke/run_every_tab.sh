#!/bin/sh
# Runs every_tab on a virtual display of its own, with the fake az first on PATH playing the demo
# site (tests/demo/demo_site.py), and ends it (and the display) within 940 seconds, hang or not:
# the program gives up by itself when it stalls for a minute or runs for 900 seconds.
#   run_every_tab.sh PROGRAM FAKE_AZ OUT_DIR
set -eu
program=$1
fake_az=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/bin"
python3 "$here/../demo/demo_site.py" "$out" 4
ln -s "$fake_az" "$out/bin/az"
export PATH="$out/bin:$PATH"
export ZOLM_FAKE_AZ_SCENARIO="$out/scenario.json" ZOLM_FAKE_AZ_LOG="$out/az.log"
# The profile list, the web view's data and GTK's settings stay in OUT_DIR.
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data" XDG_CACHE_HOME="$out/cache"
export NO_AT_BRIDGE=1
unset DISPLAY WAYLAND_DISPLAY
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"
exec timeout -k 4 940 \
    xvfb-run -a -s "-screen 0 1280x820x24 -nolisten tcp" \
    timeout -k 3 930 "$program" "$out"
