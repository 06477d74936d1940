# Sourced by the benchmarks from the project's root: builds the optimised
# Release build they time, in build-release/ as .ci/run makes it (without
# the tests), and sets $release to that directory.
. scripts/deps.sh
release=$PWD/build-release
echo "Building Release in build-release/" >&2
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVENTO_TESTS=OFF >/dev/null &&
  ninja -C "$release" >&2 || { echo "the Release build in build-release/ failed" >&2; exit 1; }
