#!/usr/bin/env bash
# Installs the Debian packages Tavrel builds and tests with. Safe to run again: it only asks
# apt for what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libqt6sql6-psql
    clang libclang-rt-14-dev clang-format
    postgresql libxlsxwriter-dev sqlite3 libsqlite3-dev unzip fonts-wqy-zenhei
    qt6-translations-l10n qt6-svg-dev libqt6svg6
    qt6-multimedia-dev libespeak-ng-dev espeak-ng-data dpkg-dev libminizip-dev
    qt6-charts-dev libqt6opengl6-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
