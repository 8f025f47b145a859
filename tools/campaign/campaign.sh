#!/usr/bin/env bash
# The reliability campaign's long form: the launcher killed at random
# moments of update runs, update runs against a server that misbehaves at
# random, a long session's resources, the full disk, and every parser fed
# damaged input, each in its long form (LAUNCHER_CAMPAIGN=long). Prints one
# table of what the tests measured and how many of them failed.
#   tools/campaign/campaign.sh [ctest arguments]   (after tools/build.sh x64)
# The suite (tools/test.sh) runs the same tests in their short form.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# The campaign's tests by name: the killed update runs, the soak, the
# resources, the full disk, and the damage tests of every parser.
tests='KillCampaign|Soak|ResourcesFlat|DownloadTasksFlat|DiskFull|Damage'
report=$(mktemp /tmp/campaign.XXXXXX)
log=$(mktemp /tmp/campaign-ctest.XXXXXX)
trap 'rm -f "$report" "$log"' EXIT
source "$root/tools/wine-env.sh"
wine_start
trap 'wine_stop; rm -f "$report" "$log"' EXIT
status=0
(cd "$root/build/x64" && LAUNCHER_CAMPAIGN=long LAUNCHER_CAMPAIGN_REPORT=$report \
  ctest -R "$tests" --timeout 14400 --output-on-failure "$@") > "$log" 2>&1 || status=1
python3 "$root/tools/campaign/campaign_table.py" "$report" "$log"
exit $status
