#!/usr/bin/env bash
# Process start to the first painted step of Launcher.exe (the shipped
# theme's waiting page) next to a plain program showing an empty dialog, and
# the working set of each after its first paint, under Wine on a virtual
# display.
#   tools/bench/paint_bench.sh [build folder] [runs]   (after building paint_bench)
# The launcher runs as a portable installation in a fresh folder; its
# network work starts against 127.0.0.1 and it is ended after the paint.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/x64}
runs=${2:-7}
source "$root/tools/wine-env.sh"
work=$(mktemp -d /tmp/paint_bench.XXXXXX)
trap 'wine_stop; rm -rf "$work"' EXIT
cp "$build/Launcher.exe" "$work/"
touch "$work/guest.dat"
unset DISPLAY
wine_start
win() { echo "Z:${1//\//\\}"; }
"$WINE64" "$build/paint_bench.exe" "$(win "$work/Launcher.exe")" "$(win "$build/EmptyDialog.exe")" \
  "$(win "$work")" "$runs"
