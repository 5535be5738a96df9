#!/usr/bin/env bash
# scripts/debian-mirror against apt folders written here, one per case: what it prints for
# one-line and deb822 sources, and that it fails when no source serves the suite.
# Usage: debian-mirror.sh <source folder>
set -uo pipefail
helper=$1/scripts/debian-mirror
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# case <name> <suite> <expected address, or "error"> <file> <content> [<file> <content>]...
# The files are written under a fresh apt folder.
case_() {
  local name=$1 suite=$2 expected=$3
  shift 3
  local apt="$work/$name"
  mkdir -p "$apt/sources.list.d"
  while [ $# -gt 0 ]; do
    printf '%s' "$2" >"$apt/$1"
    shift 2
  done
  local out err status
  out=$("$helper" "$apt" "$suite" 2>"$work/stderr")
  status=$?
  err=$(cat "$work/stderr")
  if [ "$expected" = error ]; then
    if [ "$status" -eq 0 ] || [ -n "$out" ] || ! grep -q "no deb source of $suite" <<<"$err"; then
      echo "FAIL $name: wanted an error, got status $status, output '$out', error '$err'"
      failures=$((failures + 1))
    fi
  elif [ "$status" -ne 0 ] || [ "$out" != "$expected" ]; then
    echo "FAIL $name: wanted '$expected', got status $status, output '$out', error '$err'"
    failures=$((failures + 1))
  fi
}

case_ one-line bookworm http://one.example/debian \
  sources.list 'deb http://one.example/debian bookworm main contrib
'

case_ one-line-options bookworm http://options.example/debian \
  sources.list 'deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://options.example/debian bookworm main
'

case_ one-line-spaced-options bookworm http://spaced.example/debian \
  sources.list 'deb [ arch=amd64,arm64 trusted=no ] http://spaced.example/debian bookworm main
'

case_ one-line-passed-over bookworm http://kept.example/debian \
  sources.list '# deb http://commented.example/debian bookworm main
  # deb http://indented-comment.example/debian bookworm main
deb-src http://source.example/debian bookworm main
deb http://security.example/debian-security bookworm-security main
deb http://updates.example/debian bookworm-updates main
deb http://backports.example/debian bookworm-backports main
deb https://download.docker.example/linux/debian bookworm stable
deb https://cloud.example/apt cloud-sdk-bookworm main

deb http://kept.example/debian bookworm main # the archive
deb http://later.example/debian bookworm main
'

case_ deb822 bookworm http://deb822.example/debian \
  sources.list.d/debian.sources 'Types: deb
# http://snapshot.example/archive/debian/20250520T000000Z
URIs: http://deb822.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb822.example/debian-security
Suites: bookworm-security
Components: main
'

case_ deb822-passed-over bookworm http://first.example/debian \
  sources.list.d/debian.sources '# Types: deb
# URIs: http://commented.example/debian
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main

Types: deb-src
URIs: http://source.example/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: https://download.docker.example/linux/debian
Suites: bookworm
Components: stable

types: deb deb-src
uris: http://first.example/debian http://second.example/debian
suites: bookworm
components: main contrib
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NdOOHwPIJlgPu6JDcKw/NZJPR8lsD9K7UgrTOFNU=
 -----END PGP PUBLIC KEY BLOCK-----'

case_ file-order bookworm http://list-d-first.example/debian \
  sources.list 'deb https://cloud.example/apt cloud-sdk-bookworm main
' \
  sources.list.d/10-first.list 'deb http://list-d-first.example/debian bookworm main
' \
  sources.list.d/20-second.sources 'Types: deb
URIs: http://list-d-second.example/debian
Suites: bookworm
Components: main
' \
  sources.list.d/00-disabled.list.disabled 'deb http://disabled.example/debian bookworm main
'

case_ sources-list-first bookworm http://sources-list.example/debian \
  sources.list 'deb http://sources-list.example/debian bookworm main
' \
  sources.list.d/00-early.sources 'Types: deb
URIs: http://list-d.example/debian
Suites: bookworm
Components: main
'

case_ running-suite trixie http://trixie.example/debian \
  sources.list 'deb http://bookworm.example/debian bookworm main
deb http://trixie.example/debian trixie main
'

case_ only-security bookworm error \
  sources.list 'deb http://security.example/debian-security bookworm-security main
' \
  sources.list.d/debian.sources 'Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
'

case_ only-source-and-comments bookworm error \
  sources.list '# deb http://commented.example/debian bookworm main
deb-src http://source.example/debian bookworm main
'

case_ no-sources bookworm error

if [ "$failures" -ne 0 ]; then
  echo "debian-mirror: $failures case(s) failed"
  exit 1
fi
# The clean-install check that uses the helper still parses.
bash -n "$1/scripts/check-deb-clean-install" || exit 1
echo "debian-mirror: every case passed"
