#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers, warnings as errors)
# and runs every test. Ends non-zero on any failure; its last lines are CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --tests
cmake --preset test
cmake --build --preset test
ctest --preset test
