#!/usr/bin/env bash
# Starts the real program on a virtual display with the fake az playing the demo site
# (tests/demo/demo_site.py) on the welcome screen with the saved profile, and leaves it running, for screenshots and
# clicks by hand (xdotool, `import -window root`). Not part of the test suite.
#   run_demo.sh BUILD_DIR OUT_DIR [CHAINS] [DISPLAY_NUMBER] [light|dark] [STEPS]
# STEPS: workflows per chain (see demo_site.py), for the Graph tab.
# BUILD_DIR: a release build (build/release); the sanitizer build stops on a false report inside
# WebKit's JavaScript engine when it releases a script's result.
# Prints the display and the program's pid; `kill` the pid and the Xvfb pid to end it.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
chains=${3:-4}
display=:${4:-77}
theme=${5:-light}
steps=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/bin" "$out/data" "$out/cache"
out=$(cd "$out" && pwd)
python3 "$here/demo_site.py" "$out" "$chains" $steps
ln -s "$build/tests/fakes/fake_az" "$out/bin/az"
Xvfb "$display" -screen 0 1280x820x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display NO_AT_BRIDGE=1 PATH="$out/bin:$PATH"
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data" XDG_CACHE_HOME="$out/cache"
export ZOLM_FAKE_AZ_SCENARIO="$out/scenario.json" ZOLM_FAKE_AZ_LOG="$out/az.log"
# The desktop's colour scheme, as the program reads it, in a session bus of the demo's own.
dbus-run-session -- sh -c "gsettings set org.gnome.desktop.interface color-scheme \
    $([ "$theme" = dark ] && echo prefer-dark || echo default) && exec '$build/src/main/zolm-monitor'" \
    >"$out/program.log" 2>&1 &
program=$!
echo "display $display program $program xvfb $xvfb"
