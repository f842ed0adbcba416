#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: when all packages are present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libgmp-dev zlib1g-dev libcurl4-openssl-dev libjsoncpp-dev
  libtinyxml2-dev libqrencode-dev libcpp-httplib-dev libpcre2-dev libsqlite3-dev sqlite3
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev
  xvfb xauth x11-utils xdotool openbox xcompmgr sway zbar-tools trayer python3 imagemagick fonts-droid-fallback chromium
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
