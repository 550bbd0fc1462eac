#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tarnevik need.
# Does nothing when all of them are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-gtk-platformtheme
  libgl-dev libxkbcommon-dev
  libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  faketime
  fonts-dejavu-core fonts-dejavu-extra
  qt6-translations-l10n
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  desktop-file-utils appstream lintian dpkg-dev fakeroot file man-db groff-base
  trayer tint2 python3 python3-icalendar python3-holidays python3-ephem tzdata
  weston qt6-wayland at-spi2-core dbus python3-pyatspi gir1.2-atspi-2.0
  clang llvm-14 libclang-rt-14-dev
  libical-dev qtkeychain-qt6-dev libxcb1-dev
  openssl radicale python3-caldav gnome-keyring libsecret-tools dunst libnotify-bin haskell-gtk-sni-tray-utils
  libgeonames0 libgeonames-common python3-icu
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installiere fehlende Pakete: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
