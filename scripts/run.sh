#!/usr/bin/env bash
# Builds the program (release) and starts it. The first run installs what is missing and
# configures the build; later runs only bring the build up to date (ninja re-runs the configure
# step itself when a build file changed).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/release/build.ninja ]]; then
  ./scripts/install-deps.sh
  cmake --preset release >/dev/null
fi
cmake --build --preset release --target zolm-monitor >/dev/null
exec ./build/release/src/main/zolm-monitor "$@"
