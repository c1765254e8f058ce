#!/usr/bin/env bash
# Installs into a temporary DESTDIR and runs the installed program; validates the desktop entry, the
# AppStream file and the manual page; builds the Debian package, lists its dependencies and has
# lintian check it.
# Usage: install.sh BUILD_DIR   (under an X server: tests/support/with-xvfb.sh starts one)
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# No search path, built or installed, holds an empty entry: the loader reads one as the working
# directory, where anyone may have put a library.
runpaths() { for f in "$@"; do readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p'; done; }
built=$(find "$build/src/glintfold" "$build/lib" -type f \( -name glintfold -o -name '*.so' \))
runpaths $built | grep -E '^:|::|:$|^$' && fail "a search path of the build tree holds an empty entry"
echo "ok - the search paths of the build tree hold no empty entry"

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
bin="$work/root/usr/bin/glintfold"
[ -x "$bin" ] || fail "no installed executable"
ls "$work"/root/usr/lib*/glintfold/modules/libglintfold_ui.so >/dev/null 2>&1 || fail "the UI module is not installed"
ls "$work"/root/usr/lib*/glintfold/modules/libglintfold_ocr.so >/dev/null 2>&1 || fail "the recogniser module is not installed"
for f in usr/share/applications/io.glintfold.Glintfold.desktop usr/share/icons/hicolor/scalable/apps/io.glintfold.Glintfold.svg \
         usr/share/icons/hicolor/symbolic/apps/io.glintfold.Glintfold-symbolic.svg \
         usr/share/icons/hicolor/symbolic/apps/io.glintfold.Glintfold-captured-symbolic.svg \
         usr/share/metainfo/io.glintfold.Glintfold.metainfo.xml usr/share/man/man1/glintfold.1.gz \
         usr/share/man/ko/man1/glintfold.1.gz usr/share/fish/vendor_completions.d/glintfold.fish \
         usr/share/dbus-1/services/io.glintfold.Glintfold.service \
         usr/share/bash-completion/completions/glintfold usr/share/zsh/vendor-completions/_glintfold \
         usr/share/doc/glintfold/copyright usr/share/doc/glintfold/changelog.gz; do
  [ -f "$work/root/$f" ] || fail "$f is not installed"
done
runpaths "$bin" $(find "$work/root" -name '*.so') | grep -E '^:|::|:$|^$' && fail "an installed search path holds an empty entry"
echo "ok - cmake --install puts the program, desktop entry, icons, metainfo, manual page and completions in place"

# Every installed file that names a path names the one it is installed under: the D-Bus service here
# (/usr, whatever the build was configured with), in a second prefix, and in the Debian package below.
service=share/dbus-1/services/io.glintfold.Glintfold.service
execOf() { sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$1"; }
[ "$(execOf "$work/root/usr/$service")" = /usr/bin/glintfold ] ||
  fail "the installed D-Bus service starts $(execOf "$work/root/usr/$service")"
prefix="$work/second-prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(execOf "$prefix/$service")" = "$prefix/bin/glintfold" ] || fail "in a second prefix the service starts $(execOf "$prefix/$service")"
# Activated as a desktop's launcher does it (org.freedesktop.Application.Activate, no instance
# running), by a private bus that knows only the installed services.
sed "s|<type>session</type>|&<servicedir>$prefix/share/dbus-1/services</servicedir>|" \
  "$(dirname "$0")/../support/bare-session-bus.conf" > "$work/bus.conf"
HOME="$work/activated" XDG_CONFIG_HOME="$work/activated/.config" XDG_RUNTIME_DIR="$work/activated-run" \
  dbus-run-session --config-file="$work/bus.conf" -- bash -c '
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    gdbus call --session --timeout 30 --dest io.glintfold.Glintfold --object-path /io/glintfold/Glintfold \
      --method org.freedesktop.Application.Activate "{}" >/dev/null || exit 1
    owner=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID io.glintfold.Glintfold) || exit 1
    pid=$(sed "s/.* \([0-9]*\),.*/\1/" <<<"$owner") # (uint32 1234,)
    [ "$(readlink "/proc/$pid/exe")" = "$1/bin/glintfold" ] || exit 1
    kill "$pid"' _ "$prefix" 2>"$work/activation.log" ||
  { cat "$work/activation.log" >&2; fail "the installed D-Bus service did not start the installed program"; }
echo "ok - the installed D-Bus service names the installed program (/usr, a second prefix) and the bus starts it"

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
# "search" opens the installed recogniser module and reads a capture's text.
mkdir -p "$work/texts"
convert -size 900x120 xc:white -font Noto-Sans-CJK-KR -pointsize 28 -fill black \
  -draw "text 30,70 '분기별 매출 보고서'" "$work/texts/capture-0001.png"
found=$(XDG_CACHE_HOME="$work/cache" "$bin" search 매출 --from "$work/texts") || fail "installed search found nothing"
[ "$found" = capture-0001.png ] || fail "installed search printed '$found'"
echo "ok - the installed glintfold runs --help, --version, a one-shot capture, a text search, and opens its windows"

entry="$work/root/usr/share/applications/io.glintfold.Glintfold.desktop"
desktop-file-validate "$entry" | grep -v '^.*hint:' || true
desktop-file-validate "$entry" >/dev/null || fail "desktop entry"
grep -q '^Actions=capture;library;$' "$entry" || fail "the desktop entry lacks its quick actions"
grep -q '<launchable type="desktop-id">io.glintfold.Glintfold.desktop</launchable>' \
  "$work/root/usr/share/metainfo/io.glintfold.Glintfold.metainfo.xml" || fail "AppStream names another desktop entry"
# Pedantic too; its remarks are the capital letter of the application id, which the id keeps (it
# is the D-Bus name and the Flatpak id), and, from Debian 12's AppStream 0.16, not knowing the
# <developer> element of AppStream 1.0, which Flathub asks for.
remarks=$(appstreamcli validate --pedantic --no-net "$work/root/usr/share/metainfo/io.glintfold.Glintfold.metainfo.xml") ||
  fail "AppStream metainfo: $remarks"
! grep -vE 'cid-contains-uppercase-letter|unknown-tag developer|Validation was successful|^$' <<<"$remarks" ||
  fail "AppStream remarks: $remarks"
for entry in '<url type="homepage">' '<developer id=' '<branding>' '<screenshot type="default">'; do
  grep -q "$entry" "$work/root/usr/share/metainfo/io.glintfold.Glintfold.metainfo.xml" || fail "the metainfo lacks $entry"
done
# Each screenshot it names is one the repository holds (data/screenshots/make.sh takes them).
for shot in $(grep -o 'screenshots/[a-z-]*\.png' "$work/root/usr/share/metainfo/io.glintfold.Glintfold.metainfo.xml"); do
  [ -f "$source_dir/data/$shot" ] || fail "the metainfo names $shot, which data/ does not hold"
done
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$work/root/usr/share/metainfo/io.glintfold.Glintfold.metainfo.xml" &&
  grep -q '^License: GPL-3+' "$work/root/usr/share/doc/glintfold/copyright" || fail "the package does not say GPL-3.0-or-later"
echo "ok - desktop-file-validate and appstreamcli validate accept the files; the ids match; the licence is GPL-3.0-or-later"

# The Flatpak manifest (not built here: no runtime can be fetched) names what the install makes: the
# application id, the command, and the recogniser's models where TESSDATA_PREFIX points.
models=$(sed -n 's/.*recognizerModels = "\(.*\)";/\1/p' "$source_dir/src/core/TextRecognition.h")
/usr/bin/python3 - "$source_dir/io.glintfold.Glintfold.yml" "$work/root/usr" "$models" <<'PY' || fail "the Flatpak manifest"
import os, sys, yaml
manifest = yaml.safe_load(open(sys.argv[1]))
installed, models = sys.argv[2], sys.argv[3].split('+')
assert os.path.exists(f"{installed}/share/applications/{manifest['app-id']}.desktop"), manifest['app-id']
assert os.path.exists(f"{installed}/bin/{manifest['command']}"), manifest['command']
prefix = next(a.split('=', 2)[2] for a in manifest['finish-args'] if a.startswith('--env=TESSDATA_PREFIX='))
tessdata = next(m for m in manifest['modules'] if m['name'] == 'tessdata')
placed = [c.split()[-1] for c in tessdata['build-commands']]
for model in models:
    assert f"{prefix}/{model}.traineddata" in placed, f"{model} is not installed where TESSDATA_PREFIX points"
assert manifest['modules'][-1]['name'] == 'glintfold'
# What a Flathub reviewer checks first: every outside source pinned (an archive or file by its
# sha256, a git source by its commit), and the models fetched as files, not a whole repository.
for module in manifest['modules']:
    for source in module.get('sources', []):
        kind = source['type']
        if kind in ('archive', 'file'):
            assert len(source.get('sha256', '')) == 64, f"{module['name']}: {source['url']} has no sha256"
        elif kind == 'git':
            assert len(source.get('commit', '')) == 40, f"{module['name']}: {source['url']} has no commit"
        else:
            assert kind == 'dir' and module['name'] == 'glintfold', f"{module['name']}: a {kind} source"
assert all(s['type'] == 'file' for s in tessdata['sources']), 'the models are not fetched as files'
PY
echo "ok - the Flatpak manifest's id, command and models match the install; its outside sources are pinned"

# Both manual pages render without warnings, and they and every completion name each command and
# each option that --help lists, wherever it stands ("[--searchable|--plain]" too).
words=$(grep -oE -- '--[a-z][a-z0-9-]*|(^| )(capture|list|export-pdf|search|text)( |$)' <<<"$help" | tr -d ' ' | sort -u)
[ "$(wc -l <<<"$words")" -ge 15 ] || fail "--help lists only: $words"
for man_page in man/man1 man/ko/man1; do
  page=$(MANWIDTH=100 man --warnings -l "$work/root/usr/share/$man_page/glintfold.1.gz" 2>"$work/man.log")
  [ ! -s "$work/man.log" ] || fail "$man_page/glintfold.1 has warnings: $(cat "$work/man.log")"
  for word in $words; do
    grep -q -- "$word" <<<"$page" || fail "$man_page/glintfold.1 lacks $word"
  done
done
share="$work/root/usr/share"
for completion in bash-completion/completions/glintfold zsh/vendor-completions/_glintfold \
                  fish/vendor_completions.d/glintfold.fish; do
  for word in $words; do
    # fish names a long option without its dashes ("-l searchable").
    grep -qE -- "(^|[^a-z-])($word|-l ${word#--})([^a-z-]|$)" "$share/$completion" || fail "$completion lacks $word"
  done
done
bash -c "source /usr/share/bash-completion/bash_completion 2>/dev/null; source '$share/bash-completion/completions/glintfold'; complete -p glintfold" \
  >/dev/null || fail "the bash completion does not load"
if command -v fish >/dev/null; then
  fish --no-execute "$share/fish/vendor_completions.d/glintfold.fish" || fail "the fish completion does not parse"
fi
echo "ok - both manual pages and the bash, zsh and fish completions cover every command and option of --help"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$work"/pkg/glintfold_*_amd64.deb)
info=$(dpkg-deb --info "$deb")
echo "$info" | grep -E '^ (Package|Version|Depends):'
grep -q 'Depends:.*libqt6widgets6' <<<"$info" || fail "the package does not depend on Qt"
grep -q 'Depends:.*qt6-qpa-plugins' <<<"$info" || fail "the package lacks the platform plugins"
dpkg-deb -x "$deb" "$work/unpacked"
[ "$(execOf "$work/unpacked/usr/$service")" = /usr/bin/glintfold ] ||
  fail "the package's D-Bus service starts $(execOf "$work/unpacked/usr/$service")"
contents=$(dpkg-deb --contents "$deb")
grep -q ' \./usr/bin/glintfold$' <<<"$contents" || fail "the package lacks the program"
grep -q 'applications/io.glintfold.Glintfold.desktop$' <<<"$contents" || fail "the package lacks the desktop entry"
if [ "$(id -u)" = 0 ]; then
  apt-get install -s "$deb" >/dev/null 2>&1 || fail "apt cannot resolve the package's dependencies"
fi
grep -q 'Depends:.*fonts-noto-cjk | fonts-nanum' <<<"$info" || fail "the package does not bring a Korean font"
grep -q 'Depends:.*xdg-utils' <<<"$info" || fail "the package lacks xdg-utils"
# A paragraph, not a verbatim block: continuation lines start with one space only.
! dpkg-deb -f "$deb" Description | tail -n +2 | grep -q '^  ' || fail "the package's description shows as a verbatim block"
echo "ok - the Debian package builds with its dependencies computed from the binary"

# lintian, pedantic too: no errors, warnings or pedantic tags (information tags are listed).
if command -v lintian >/dev/null; then
  lintian --pedantic --display-info --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  ! grep -qE '^(E|W|P): ' "$work/lintian.log" || fail "lintian found errors, warnings or pedantic tags"
  hardening=$(readelf -d "$work/root/usr/bin/glintfold")
  grep -q 'BIND_NOW' <<<"$hardening" && grep -q 'PIE' <<<"$hardening" || fail "the program is not hardened (PIE, BIND_NOW)"
  echo "ok - lintian --pedantic finds no errors, warnings or pedantic tags; the program is PIE with read-only relocations"
else
  fail "lintian is not installed"
fi
echo "9 passed, 0 failed"
