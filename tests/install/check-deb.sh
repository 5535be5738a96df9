#!/usr/bin/env bash
# Builds the .deb of a build folder with CPack, as `make deb` does, and checks that it holds
# the installed files and declares its Debian dependencies: the shared libraries found by
# dpkg-shlibdeps and the run-time modules, and its recommendations, each a package apt knows.
# Usage: check-deb.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "check-deb: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(find "$work" -maxdepth 1 -name '*.deb' | head -n1)
[ -n "$deb" ] || fail "cpack made no .deb"

depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "the package declares no dependencies"
# From the linked libraries (dpkg-shlibdeps) and from what is loaded at run time.
for wanted in libqt6core6 libqt6quick6 libqt6widgets6 libqt6network6 libsqlite3-0 libssl3 \
  libtesseract5 libxcb-xfixes0 qml6-module-qtquick-controls qml6-module-qtquick-layouts \
  qt6-qpa-plugins libqt6svg6 hicolor-icon-theme tesseract-ocr-eng; do
  grep -Eq "(^|, )$wanted( |,|$)" <<<"$depends" || fail "Depends lacks $wanted: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for wanted in xdg-utils qt6-wayland qt6-translations-l10n; do
  grep -Eq "(^|, )$wanted( |,|$)" <<<"$recommends" || fail "Recommends lacks $wanted: $recommends"
done
# Every alternative of every dependency names a package this system's apt knows.
tr ',|' '\n\n' <<<"$depends, $recommends" | sed 's/(.*)//; s/^ *//; s/ *$//' | sort -u | while read -r name; do
  [ -z "$name" ] && continue
  apt-cache show "$name" >/dev/null 2>&1 || fail "apt knows no package $name"
done

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in bin/brimwell share/applications/com.quenmarsh.brimwell.desktop \
  share/metainfo/com.quenmarsh.brimwell.metainfo.xml share/icons/hicolor/scalable/apps/brimwell.svg; do
  grep -qx ".$prefix/$file" <<<"$contents" || fail "the package lacks $prefix/$file"
done
grep -q "/brimwell/libbrimwell_ocr.so$" <<<"$contents" || fail "the package lacks the OCR module"
source=$(sed -n 's/^Brimwell_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
for ts in "$source"/translations/brimwell_*.ts; do
  [ -e "$ts" ] || continue
  qm=share/brimwell/translations/$(basename "$ts" .ts).qm
  grep -qx ".$prefix/$qm" <<<"$contents" || fail "the package lacks $prefix/$qm"
done
echo "check-deb: $(basename "$deb"): Depends: $depends; Recommends: $recommends"
