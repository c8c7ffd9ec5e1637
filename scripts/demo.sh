#!/usr/bin/env bash
# Builds what the demo needs (the program, the fake az and the Service Bus stand-in, release) and
# starts the program on a virtual display with the fake az playing a demo site of CHAINS chains.
#   ./scripts/demo.sh [OUT_DIR] [CHAINS] [DISPLAY_NUMBER] [light|dark] [STEPS]
# Defaults: /tmp/zolm-demo, 4 chains, display :77, light. Arguments are those of
# tests/demo/run_demo.sh, which says how to look at the window and how to end it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/release/build.ninja ]]; then
  ./scripts/install-deps.sh
  cmake --preset release >/dev/null
fi
cmake --build --preset release --target zolm-monitor fake_az service_bus_stand_in >/dev/null
exec tests/demo/run_demo.sh build/release "${1:-/tmp/zolm-demo}" "${2:-4}" "${3:-77}" "${4:-light}" ${5:+"$5"}
