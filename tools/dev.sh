#!/usr/bin/env bash
# Set-up, build, and then run the app (`run`), every test (`test`) or nothing more (`build`). Idempotent; quick when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}
build_dir=${ZORVIK_BUILD_DIR:-build}

packages=(cmake g++ ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev libxkbcommon-dev libsimdjson-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-roboto fonts-material-design-icons-iconfont
  xvfb xdotool imagemagick python3-numpy python3-pil
  clang libclang-rt-14-dev
  desktop-file-utils appstream appstream-util dpkg-dev librsvg2-bin
  lintian devscripts man-db x11-utils)
# tools/screen-reader.sh alone needs these; CI does not run it.
if [ "$mode" = screen-reader ]; then packages+=(orca at-spi2-core dbus-x11); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
# npm (configure fetches one icon font with it) may come from elsewhere than Debian; only install
# it when absent.
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# nginx serves the tile server tests, which start instances of their own; the packaged service
# must not start (nor take port 80), so a policy-rc.d refuses it (101) during the install. One
# already there is left as it is.
if ! dpkg-query -W -f='${Status}' nginx 2>/dev/null | grep -q 'ok installed'; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  policy=/usr/sbin/policy-rc.d
  if [ -e "$policy" ]; then
    echo "dev.sh: $policy exists; install nginx by hand (apt-get install nginx)" >&2
  else
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    trap '$sudo rm -f "$policy"' EXIT
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq nginx
    $sudo rm -f "$policy"
    trap - EXIT
  fi
fi

werror=OFF; [ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DZORVIK_WERROR=$werror ${ZORVIK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

case "$mode" in
  build) ;;
  run) exec "$build_dir/bin/zorvik5" ;;
  screen-reader) exec bash tools/screen-reader.sh "$build_dir/bin/zorvik5" ;;
  test)
    cd "$build_dir"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600 ;;
  *) echo "usage: $0 run|test|build|screen-reader" >&2; exit 2 ;;
esac
