#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests, the benchmarks and the
# screenshots need.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev
  libjpeg62-turbo-dev
  libwmf-dev libemf2svg-dev fonts-dejavu-core fontconfig libseccomp-dev
  hershey-fonts-data libhersheyfont-dev libpotrace-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin adwaita-icon-theme potrace valgrind
  xvfb xauth fonts-liberation qt6-translations-l10n
  clang-14 libclang-rt-14-dev
  desktop-file-utils shared-mime-info dpkg-dev file
  help2man locales lintian bash-completion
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
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
