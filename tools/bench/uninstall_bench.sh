#!/usr/bin/env bash
# Speed of the assistant's uninstallation of 20,000 files (uninstall_bench.exe
# under wine64; the files go to the prefix's temporary folder and are gone
# at the end).
#   tools/bench/uninstall_bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/x64}" && pwd)
source "$root/tools/wine-env.sh"
[ -x "$build/uninstall_bench.exe" ] || { echo "no $build/uninstall_bench.exe" >&2; exit 1; }
wine_start
trap wine_stop EXIT
"$WINE64" "$build/uninstall_bench.exe"
