#!/usr/bin/env bash
# Installs the Debian packages Velmora builds, tests and runs with; only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  clang libclang-rt-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev
  zlib1g-dev libjsoncpp-dev libtinyxml2-dev libwebp-dev libpng-dev librsvg2-dev
  libpcre2-dev libcurl4-openssl-dev libssl-dev libxlsxwriter-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  locales python3
  xvfb xauth
  nginx openssl
  openbox libx11-dev libxtst6
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
