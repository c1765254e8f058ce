#!/usr/bin/env bash
# Installs the Debian packages Glintfold needs, skipping what is already installed: with --run, what
# building and running the program need; without, also what its tests and benchmarks need (the
# desktops, the portals, the peers). Every other entry point calls this first.
# Usage: install-deps.sh [--run]
set -euo pipefail

run_packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtqml-workerscript
  qml6-module-qtqml qml6-module-qtqml-models  # the QtQml types qmllint checks against
  libdeflate-dev libjpeg62-turbo-dev libqpdf-dev zlib1g-dev libssl-dev
  libtesseract-dev tesseract-ocr-script-hang tesseract-ocr-eng tesseract-ocr-kor tesseract-ocr
  libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev libxcb-composite0-dev libxcb-xtest0-dev
  libxkbcommon-dev libxkbcommon-x11-dev libcanberra-dev
  libwayland-dev libwayland-bin wayland-protocols qt6-wayland
  # run: the symbolic tray icons (SVG), Qt's own Korean texts, a Korean font
  libqt6svg6 qt6-translations-l10n fonts-noto-cjk
)
test_packages=(
  # fuzzing (libFuzzer with AddressSanitizer and UBSan); the formatter the code is checked against
  clang libclang-rt-14-dev clang-format
  # tests
  # a USB stick's file system (exFAT) mounted in a test
  exfatprogs exfat-fuse
  python3-yaml xvfb xauth x11-xserver-utils x11-utils xdotool xclip qpdf poppler-utils dbus-daemon dbus-bin
  desktop-file-utils appstream dpkg-dev file lintian man-db bash-completion
  # tray hosts that start late: a StatusNotifierItem watcher and host, an X11 (XEmbed) tray
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils trayer
  # Wayland tests: headless sway, the portals, PipeWire (the wlr portal needs it), grim, wl-clipboard
  sway swaybg xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk pipewire grim wl-clipboard
  python3-dbus python3-gi
  # the accessibility bus and its client library, for the screen reader's view of the windows
  at-spi2-core gir1.2-atspi-2.0
  # Real desktops for the tests, headless: KDE Plasma 5.27 (KWin, its portal, kglobalaccel; the
  # fake-input protocol for key presses) and GNOME 43 (the shell, its portals)
  kwin-wayland xdg-desktop-portal-kde plasma-workspace libkf5globalaccel-bin libkf5service-bin qtwayland5
  plasma-wayland-protocols libglib2.0-bin gnome-shell mutter xdg-desktop-portal-gnome
  # benchmarks and their peers
  libpng-dev imagemagick python3 img2pdf scrot maim time inotify-tools
  # the text recognition corpus: Korean fonts beside Noto, translations read as msgunfmt reads them,
  # the drawing library, a terminal and GTK dialogs to capture; OCRmyPDF as a peer
  fonts-nanum gettext python3-pil xterm zenity ocrmypdf
)

packages=("${run_packages[@]}")
if [ "${1:-}" != --run ]; then packages+=("${test_packages[@]}"); fi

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
export DEBIAN_FRONTEND=noninteractive
# Another apt (unattended-upgrades on a fresh machine) may hold the lock: wait for it, up to ten
# minutes, instead of failing at once.
apt=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600)
# An install can fail on stale package lists; refresh them once and retry.
if ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi
