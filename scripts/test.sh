#!/usr/bin/env bash
# Builds everything and runs all tests.
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
kv_build
kv_vnu
cd build && ctest --output-on-failure -j "$(nproc)"
