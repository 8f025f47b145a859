#!/usr/bin/env bash
# Screenshots of the steps of the shipped themes in one language, as PNGs
# with the window's shape (transparent outside it), taken under Wine on a
# virtual display from the dialog the launcher builds from its embedded
# archive, with the texts the launcher writes on each page.
#   tools/screenshots.sh [language [output folder [theme [step [size]]]]]
#       (default: en docs/screenshots, every step and message box of every
#       theme; step "box" with an optional name for the message boxes)
#   tools/screenshots.sh docs
#       renews the pictures the README shows: English pages under
#       docs/screenshots, and the German and Spanish pages with the longest
#       texts under docs/screenshots/de and docs/screenshots/es
# Builds ThemeShot.exe in build/x64 first (after a first tools/build.sh x64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$root/build/x64" --target ThemeShot >/dev/null
source "$root/tools/wine-env.sh"
# A display of its own, so no other window covers the dialog while it is
# captured.
unset DISPLAY
wine_start
trap wine_stop EXIT

# shoot <language> <folder> [theme [step [size]]]
shoot() {
  local language=$1 folder=$2
  shift 2
  mkdir -p "$folder"
  folder=$(cd "$folder" && pwd)
  "$WINE64" "$root/build/x64/ThemeShot.exe" "Z:${folder//\//\\}" "$language" "$@"
}

if [ "${1:-}" != docs ]; then
  shoot "${1:-en}" "${2:-$root/docs/screenshots}" "${@:3}"
  exit
fi

docs=$root/docs/screenshots
# The classic theme's pages of a first installation, a network error's
# box, and the compact theme's install page with its settings.
for step in 1 2 8 10 9 3 4; do shoot en "$docs" classic "$step"; done
shoot en "$docs" classic box network
shoot en "$docs" compact 4 3
# The pages whose texts are longest in German and Spanish: the completion
# sentence, the shortcut choices, the waiting headline and the install page
# with its settings.
for language in de es; do
  for step in 4 8 11; do shoot "$language" "$docs/$language" classic "$step"; done
  shoot "$language" "$docs/$language" compact 4 3
done
