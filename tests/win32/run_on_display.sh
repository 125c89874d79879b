#!/bin/sh
# Runs a Windows program under Wine on a virtual display of its own, in a
# Wine prefix of its own, and takes both down afterwards, also on failure:
#   run_on_display.sh PREFIX PROGRAM [ARGUMENTS...]
# The exit status is the program's.
set -u
prefix=$1
shift
mkdir -p "$prefix"
# Wine lists the system's fonts beside its own: Debian's fonts-arphic-uming
# (scripts/deps.sh) is the Big5 face the dialog finds in the prefix, so its
# labels show their characters as on a Traditional Chinese Windows.
export WINEPREFIX="$(cd "$prefix" && pwd)" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# -displayfd picks a free display number and writes it when ready, so runs
# side by side never meet.
numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  wineserver -k >/dev/null 2>&1
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -f "$numberfile"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for _ in $(seq 100); do
  [ -s "$numberfile" ] && break
  sleep 0.1
done
if ! [ -s "$numberfile" ]; then
  echo "run_on_display.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(cat "$numberfile")"

wine "$@"
