#!/usr/bin/env bash
# Installs the Debian packages the build, the content and the tests need,
# only when one of them is missing.
set -eu
pkgs=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6
      libgl-dev qt6-image-formats-plugins
      pulseaudio pulseaudio-utils espeak-ng lame sox libsox-fmt-mp3 fonts-comic-neue fonts-dejavu-core)

# Login and start-up
pkgs+=(qt6-translations-l10n)

# Sound path
pkgs+=(libsndfile1-dev pkg-config)

# Recording and mixer
pkgs+=(libasound2-dev libasound2-plugins pulseaudio-utils pkg-config)
pkgs+=(libpulse-dev)

# Administration
pkgs+=(libsodium-dev pkg-config)

# Benchmark: memory and start-up on X
pkgs+=(xvfb)
# Benchmark: real clicks and screen grabs from outside the window
pkgs+=(libxtst-dev libxext-dev libx11-dev)

# Modal windows: their offer to the window manager (xcb); tests under openbox
pkgs+=(libxcb1-dev openbox)

# The Debian package: its build (dpkg-shlibdeps) and its checks
pkgs+=(dpkg-dev lintian desktop-file-utils appstream)

# Rewards and printing
pkgs+=(cups printer-driver-cups-pdf poppler-utils)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
fi
