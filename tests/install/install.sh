#!/usr/bin/env bash
# Installs into a temporary DESTDIR and runs the installed program; validates the desktop entry and
# the AppStream file; builds the Debian package and lists its dependencies.
# Usage: install.sh BUILD_DIR   (under an X server: tests/support/with-xvfb.sh starts one)
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$work/root/usr/bin/glintfold"
[ -x "$bin" ] || fail "no installed executable"
ls "$work"/root/usr/lib*/glintfold/libglintfold_ui.so >/dev/null 2>&1 || fail "the UI module is not installed"
for f in usr/share/applications/glintfold.desktop usr/share/icons/hicolor/scalable/apps/glintfold.svg \
         usr/share/metainfo/io.glintfold.Glintfold.metainfo.xml; do
  [ -f "$work/root/$f" ] || fail "$f is not installed"
done
echo "ok - cmake --install puts the program, desktop entry, icon and metainfo in place"

help=$("$bin" --help)
grep -q 'capture' <<<"$help" || fail "installed --help"
version=$("$bin" --version)
[[ "$version" == "Glintfold "* ]] || fail "installed --version printed '$version'"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
out=$("$bin" capture 2>/dev/null) || fail "installed one-shot capture failed"
[ -f "$out" ] && [[ "$out" == */capture-0001.png ]] || fail "installed capture printed '$out'"
"$bin" --show-settings 2>"$work/ui.log" &
ui=$!
for _ in $(seq 50); do xwininfo -name "Glintfold 설정" >/dev/null 2>&1 && break; sleep 0.1; done
xwininfo -name "Glintfold 설정" >/dev/null 2>&1 || { cat "$work/ui.log" >&2; fail "the installed program opened no settings window"; }
kill "$ui"
echo "ok - the installed glintfold runs --help, --version, a one-shot capture, and opens its windows"

desktop-file-validate "$work/root/usr/share/applications/glintfold.desktop" | grep -v '^.*hint:' || true
desktop-file-validate "$work/root/usr/share/applications/glintfold.desktop" >/dev/null || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.glintfold.Glintfold.metainfo.xml" >/dev/null \
  || fail "AppStream metainfo"
echo "ok - desktop-file-validate and appstreamcli validate accept the files"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$work"/pkg/glintfold_*_amd64.deb)
info=$(dpkg-deb --info "$deb")
echo "$info" | grep -E '^ (Package|Version|Depends):'
grep -q 'Depends:.*libqt6widgets6' <<<"$info" || fail "the package does not depend on Qt"
grep -q 'Depends:.*qt6-qpa-plugins' <<<"$info" || fail "the package lacks the platform plugins"
contents=$(dpkg-deb --contents "$deb")
grep -q ' \./usr/bin/glintfold$' <<<"$contents" || fail "the package lacks the program"
grep -q 'glintfold.desktop$' <<<"$contents" || fail "the package lacks the desktop entry"
if [ "$(id -u)" = 0 ]; then
  apt-get install -s "$deb" >/dev/null 2>&1 || fail "apt cannot resolve the package's dependencies"
fi
echo "ok - the Debian package builds with its dependencies computed from the binary"
echo "4 passed, 0 failed"
