#!/usr/bin/env bash
# Starts the real program on a virtual display with the fake az playing the demo site
# (tests/demo/demo_site.py) on the welcome screen with the saved profile, and leaves it running, for screenshots and
# clicks by hand (xdotool, `import -window root`). Not part of the test suite.
#   run_demo.sh BUILD_DIR OUT_DIR [CHAINS] [DISPLAY_NUMBER] [light|dark] [STEPS]
# STEPS: workflows per chain (see demo_site.py), for the Graph tab.
# BUILD_DIR: a release build (build/release); the sanitizer build stops on a false report inside
# WebKit's JavaScript engine when it releases a script's result.
# The Queues tab reaches Service Bus at the HTTPS stand-in (tests/fakes/service_bus_stand_in_main.cpp),
# filled with the counts the demo site reports. The program keeps its normal certificate checks and
# trusts the system's store only: libcurl reads its build-time bundle
# (/etc/ssl/certs/ca-certificates.crt) and ignores SSL_CERT_FILE, so the program runs in a mount
# namespace of its own where that file is the system bundle plus the stand-in's certificate. Where
# no namespace can be made (not root), the program sees the plain store and the peek fails its
# certificate check.
# Prints the display and the pids of the program, the stand-in and Xvfb; `kill` them to end it.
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
"$build/tests/fakes/service_bus_stand_in" "$out/service_bus_seed.json" "$out/service_bus.json" \
    >"$out/service_bus.log" 2>&1 &
stand_in=$!
for _ in $(seq 100); do
    [ -s "$out/service_bus.json" ] || ! kill -0 "$stand_in" 2>/dev/null && break
    sleep 0.1
done
[ -s "$out/service_bus.json" ] || { cat "$out/service_bus.log" >&2; exit 1; }
python3 "$here/demo_site.py" --service-bus "$out"
system_bundle=/etc/ssl/certs/ca-certificates.crt
cat "$system_bundle" "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["ca_file"])' \
    "$out/service_bus.json")" >"$out/ca-bundle.pem"
trusting=()
if unshare --mount --propagation private true 2>/dev/null; then
    trusting=(unshare --mount --propagation private sh -c \
        'mount --bind "$0" "$1" && shift && exec "$@"' "$out/ca-bundle.pem" "$system_bundle")
else
    echo "no mount namespace: the program will not trust the Service Bus stand-in" >&2
fi
Xvfb "$display" -screen 0 1280x820x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display NO_AT_BRIDGE=1 PATH="$out/bin:$PATH"
export XDG_CONFIG_HOME="$out/config" XDG_DATA_HOME="$out/data" XDG_CACHE_HOME="$out/cache"
export ZOLM_FAKE_AZ_SCENARIO="$out/scenario.json" ZOLM_FAKE_AZ_LOG="$out/az.log"
# The desktop's colour scheme, as the program reads it, in a session bus of the demo's own.
dbus-run-session -- "${trusting[@]}" sh -c "gsettings set org.gnome.desktop.interface color-scheme \
    $([ "$theme" = dark ] && echo prefer-dark || echo default) && exec '$build/src/main/zolm-monitor'" \
    >"$out/program.log" 2>&1 &
program=$!
echo "display $display program $program stand-in $stand_in xvfb $xvfb"
