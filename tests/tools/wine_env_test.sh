#!/usr/bin/env bash
# The test prefix's sandbox on a scratch prefix with planted links: links
# out of the prefix are found however deep below the users' folders and
# replaced by folders (what they led to stays untouched), links inside the
# prefix stay, and wine_start refuses, naming the link, while one is left.
#
#   wine_env_test.sh SCRATCH   (a folder of the build; emptied first)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=${1:?usage: $0 SCRATCH}
prefix=$scratch/prefix
users=$prefix/drive_c/users
deep=$users/tester/AppData/Roaming/Microsoft/Windows/Templates
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_folder() { [ -d "$1" ] && [ ! -L "$1" ] || fail "$1 is not a plain folder"; }

plant() {
  rm -rf "$scratch"
  mkdir -p "$scratch/host/Templates" "$scratch/host/Desktop" "$users/tester/AppData/Roaming/Microsoft/Windows" \
    "$users/tester/AppData/Local"
  echo keep >"$scratch/host/Templates/host file.txt"
  ln -s ../../../../../../../../host/Templates "$deep"           # relative, six levels down
  ln -s "$scratch/host/Desktop" "$users/tester/Desktop"          # absolute, one level down
  ln -s "$scratch/nothing here" "$users/Public"                  # dangling, outside
  ln -s ../AppData/Local "$users/tester/AppData/Local Link"      # inside the prefix
  touch "$prefix/.launcher-ready"
}

export LAUNCHER_WINEPREFIX=$prefix
# shellcheck source=../../tools/wine-env.sh
source "$root/tools/wine-env.sh"

# The check names every link out of the prefix and none inside.
plant
if message=$(_wine_check_sandbox 2>&1); then fail "the check passed with links to the host"; fi
for name in "$deep" "$users/tester/Desktop" "$users/Public"; do
  grep -qF -- "$name ->" <<<"$message" || fail "the check does not name $name: $message"
done
grep -qF "Local Link" <<<"$message" && fail "the check names a link inside the prefix: $message"

# A link that stays (here: the replacement switched off) stops wine_start
# before it starts anything.
_wine_sandbox_folders() { :; }
unset DISPLAY _wine_xvfb
if wine_start 2>"$scratch/start.log"; then fail "wine_start started with links to the host"; fi
grep -qF "refusing to start" "$scratch/start.log" || fail "wine_start gave no reason: $(cat "$scratch/start.log")"
grep -qF -- "$deep ->" "$scratch/start.log" || fail "wine_start does not name $deep"
if [ -n "${_wine_xvfb:-}${DISPLAY:-}" ]; then
  fail "wine_start started a display"
  wine_stop
fi

# The real replacement: folders in place of the links out, the host's
# files untouched, the link inside kept; then the check passes.
source "$root/tools/wine-env.sh"
_wine_sandbox_folders
for name in "$deep" "$users/tester/Desktop" "$users/Public"; do expect_folder "$name"; done
[ -z "$(ls -A "$deep")" ] || fail "the replacement of $deep is not empty"
[ "$(cat "$scratch/host/Templates/host file.txt")" = keep ] || fail "the host's file changed"
[ -L "$users/tester/AppData/Local Link" ] || fail "the link inside the prefix went"
_wine_check_sandbox || fail "the check refused a sandboxed prefix"

rm -rf "$scratch"
if [ $failures -gt 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "all passed"
