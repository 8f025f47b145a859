#!/usr/bin/env bash
# Screenshots of every step of both shipped themes in one language, as PNGs
# with the window's shape (transparent outside it), taken under Wine on a
# virtual display from the dialog the launcher builds from its embedded
# archive.
#   tools/screenshots.sh [language] [output folder]   (default: en docs/screenshots)
# Builds ThemeShot.exe in build/x64 first (after a first tools/build.sh x64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
language=${1:-en}
out=$(mkdir -p "${2:-$root/docs/screenshots}" && cd "${2:-$root/docs/screenshots}" && pwd)
cmake --build "$root/build/x64" --target ThemeShot >/dev/null
source "$root/tools/wine-env.sh"
# A display of its own, so no other window covers the dialog while it is
# captured.
unset DISPLAY
wine_start
trap wine_stop EXIT
"$WINE64" "$root/build/x64/ThemeShot.exe" "Z:${out//\//\\}" "$language"
