#!/bin/sh
# Runs the window smoke test on a virtual display of its own and ends it (and the display) within
# 270 seconds, hang or not: the program gives up by itself when a step stalls for a minute or the
# run takes 240 seconds.
#   run_smoke.sh PROGRAM OUT_DIR     (the screenshot and the web view's data go to OUT_DIR)
set -eu
program=$1
out=$2
home="$out/smoke-home"
rm -rf "$home"
mkdir -p "$home"
# Keep the web view's data folder and GTK's settings out of the real home.
export XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config"
# No accessibility bus on a bare display; without this GTK waits for one.
export NO_AT_BRIDGE=1
unset DISPLAY WAYLAND_DISPLAY
# Under the sanitizer build: the libraries' own process-long caches are not the program's leaks.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp:print_suppressions=0"
# The inner timeout ends the program and its web processes (their own process group; KILL 3 s
# after TERM), after which xvfb-run ends its display. The outer one bounds xvfb-run itself, in
# case the display never starts.
exec timeout -k 4 270 \
    xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
    timeout -k 3 260 "$program" "$out"
