#!/usr/bin/env bash
# Installs into a temporary prefix, as `make install` does into /usr/local, registers the
# installed desktop entry as the user's handler of brimwell:// links in a private home, starts
# the installed app on a private X server, and checks that `xdg-open brimwell://show` reaches it: refused with a
# trace while URL commands are off, obeyed (the panel shows) once they are allowed.
# Usage: xdg-open-handover.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
xvfb=
app=
cleanup() {
  for pid in $app $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "xdg-open-handover: $*" >&2
  [ -f "$work/trace" ] && sed 's/^/  app: /' "$work/trace" >&2
  exit 1
}

# Runs "$@" until it succeeds, for at most 60 seconds.
wait_for() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# The entry's Exec names the installed executable, so the app runs from where it was installed.
root=$work/prefix
cmake --install "$build" --prefix "$root" >/dev/null
desktop_id=com.quenmarsh.brimwell.desktop
[ -f "$root/share/applications/$desktop_id" ] || fail "no desktop entry was installed"

# A home of its own: nothing of the user's desktop, browser or running app is reached.
home=$work/home
mkdir -p "$home/config" "$home/data" "$home/run"
chmod 700 "$home/run"
cat >"$home/config/mimeapps.list" <<EOF
[Default Applications]
x-scheme-handler/brimwell=$desktop_id
EOF
run() {
  env -i PATH="$root/bin:/usr/bin:/bin" HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
    XDG_DATA_DIRS="$root/share:/usr/local/share:/usr/share" \
    DISPLAY="${display:-}" QT_QPA_PLATFORM=xcb PASTEHOLD_LOG=debug "$@"
}

[ "$(run xdg-mime query default x-scheme-handler/brimwell)" = "$desktop_id" ] ||
  fail "the private home does not name the installed entry as the brimwell:// handler"

exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
wait_for test -s "$work/display" || fail "Xvfb did not start"
display=:$(head -n1 "$work/display")

run brimwell --set hasSeenWelcome=true >/dev/null
run brimwell >"$work/trace.out" 2>"$work/trace" &
app=$!
wait_for grep -q "started, watching the clipboard" "$work/trace" || fail "the installed app did not start"

run xdg-open brimwell://show || fail "xdg-open failed while URL commands are off"
wait_for grep -q "url ignored: allowURLCommands is off" "$work/trace" ||
  fail "the link did not reach the running app"

run brimwell --set allowURLCommands=true >/dev/null
panel_shown() {
  run xdotool search --onlyvisible --name '^Brimwell history$' >/dev/null 2>&1
}
panel_shown && fail "the panel was open before the link"
run xdg-open brimwell://show || fail "xdg-open failed with URL commands allowed"
wait_for panel_shown || fail "brimwell://show did not open the panel"
kill -0 "$app" 2>/dev/null || fail "the app ended"
echo "xdg-open-handover: brimwell://show reached the installed app through $desktop_id"
