#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `make install` would into /usr/local, and
# checks what a desktop and a software centre read from it with their own validators.
# Usage: validate-install.sh <build folder> <library folder below the prefix>
set -euo pipefail
build=$1
libdir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "validate-install: $*" >&2; exit 1; }
[ -x "$prefix/bin/brimwell" ] || fail "no executable bin/brimwell"
[ -f "$prefix/$libdir/brimwell/libbrimwell_ocr.so" ] || fail "no OCR module in $libdir/brimwell"
source=$(sed -n 's/^Brimwell_SOURCE_DIR:STATIC=//p' "$build/CMakeCache.txt")
for ts in "$source"/translations/brimwell_*.ts; do
  [ -e "$ts" ] || continue
  qm=share/brimwell/translations/$(basename "$ts" .ts).qm
  [ -s "$prefix/$qm" ] || fail "no translation $qm"
done
desktop=$prefix/share/applications/com.quenmarsh.brimwell.desktop
metainfo=$prefix/share/metainfo/com.quenmarsh.brimwell.metainfo.xml
icon=$prefix/share/icons/hicolor/scalable/apps/brimwell.svg
symbolic=$prefix/share/icons/hicolor/symbolic/apps
for f in "$desktop" "$metainfo" "$icon" "$symbolic/brimwell-symbolic.svg" "$symbolic/brimwell-paused-symbolic.svg"; do
  [ -f "$f" ] || fail "missing ${f#"$prefix"/}"
done

grep -qxF "Exec=$prefix/bin/brimwell %u" "$desktop" ||
  fail "the desktop entry does not run '$prefix/bin/brimwell %u': $(grep '^Exec=' "$desktop")"
grep -qx 'MimeType=x-scheme-handler/brimwell;' "$desktop" || fail "the desktop entry does not handle brimwell:// links"
grep -qx 'Icon=brimwell' "$desktop" || fail "the desktop entry does not name the installed icon"

desktop-file-validate "$desktop"
appstreamcli validate --no-net --pedantic "$metainfo"
# The tree check also matches the metainfo's launchable with the installed desktop entry.
appstreamcli validate-tree --no-net "$prefix"
