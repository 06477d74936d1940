# Sourced by the set-up scripts: makes sure the Debian packages the build
# and the benchmarks (a2ps, time) need are installed, and with
# kv_with_tests=1 set before it also those that only the tests use
# (python3-icalendar, calcurse and khal for the iCalendar file's checks;
# chromium, Java and npm for the HTML page's). Installs them when run as
# root, else prints the apt-get line.
kv_packages="git g++ cmake ninja-build pkg-config pxlib-dev libncurses-dev libgtest-dev tmux man-db dpkg-dev file libcups2-dev cups cups-client cups-filters poppler-utils libical-dev libcairo2-dev libpaper-dev fontconfig fonts-dejavu-core a2ps lintian sqlite3 time"
if [ "${kv_with_tests:-0}" = 1 ]; then
  kv_packages="$kv_packages python3 python3-icalendar calcurse khal chromium default-jre-headless"
  # npm, and the nodejs it runs on, unless an npm is there already (a
  # nodejs from elsewhere brings its own npm and refuses Debian's).
  command -v npm >/dev/null 2>&1 || kv_packages="$kv_packages nodejs npm"
fi
kv_missing=""
for p in $kv_packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || kv_missing="$kv_missing $p"
done
if [ -n "$kv_missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$kv_missing"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $kv_missing >/dev/null || exit 1
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y$kv_missing"
    exit 1
  fi
fi

# The Nu Html Checker (npm's vnu-jar) in build/npm/, which the HTML tests
# run under Debian's Java; installed from the npm registry when missing,
# without its install script (which would fetch a Java of its own). Where
# the registry cannot be reached, it says so, and the HTML tests say that
# they skip the checker.
kv_vnu() {
  [ -f build/npm/node_modules/vnu-jar/build/dist/vnu.jar ] && return
  echo "Installing vnu-jar into build/npm/"
  mkdir -p build/npm
  npm install --prefix build/npm --ignore-scripts --no-audit --no-fund --no-save vnu-jar \
    >build/npm/install.log 2>&1 && return
  echo "Cannot install vnu-jar from the npm registry (see build/npm/install.log):"
  grep -m 1 'npm ERR!' build/npm/install.log || true
}

# Configures and builds into build/, showing the build's progress: the
# targets named (all of them when none is), with as many jobs as
# CMAKE_BUILD_PARALLEL_LEVEL says (as cmake --build reads it), else one a
# core; KALVENTO_WERROR=ON makes warnings errors.
kv_jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
kv_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKALVENTO_WERROR="${KALVENTO_WERROR:-OFF}" >/dev/null && ninja -C build -j "$kv_jobs" "$@"
}
