#!/usr/bin/env bash
# Builds everything and runs all tests, with as many jobs as
# CMAKE_BUILD_PARALLEL_LEVEL says for the build and CTEST_PARALLEL_LEVEL
# (else the same number) for the tests; one a core when neither is set.
set -eu
cd "$(dirname "$0")/.."
kv_with_tests=1
. scripts/deps.sh
echo "Building in build/ (the first build takes a few minutes)"
kv_build
kv_vnu
cd build && ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$kv_jobs}"
