#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers, warnings as errors)
# and runs every test. Ends non-zero on any failure; its last lines are CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
phase_start=$SECONDS
phase_done() {
  echo "== $1 took $(((SECONDS - phase_start) / 60)) min $(((SECONDS - phase_start) % 60)) s"
  phase_start=$SECONDS
}
./scripts/install-deps.sh --tests
phase_done "installing what was missing"
cmake --preset test
phase_done "configuring"
cmake --build --preset test
phase_done "building"
ctest --preset test
