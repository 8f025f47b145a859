#!/usr/bin/env bash
# The whole test run: setup, both builds, every test on x64 under wine64
# but those labelled "slow" (minutes each; run by hand with ctest -L slow),
# the unit tests on x86 under wine32 (through qemu).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/prepare.sh"
# A case that fails is run once more before the run counts it: Wine on a
# loaded two-core machine now and then loses a process start or a window
# message. Every retried case stays in the log (its first failure with
# its output), so a case that fails now and then is seen and mended.
retry=(--repeat until-pass:2)
# The limit of the tests that set none of their own (the reliability
# campaign's, whose long form runs for hours; their short form takes
# minutes).
limit=(--timeout 1200)
status=0
echo "== x64 (wine64): all tests but the slow ones"
(cd "$root/build/x64" && ctest -j2 -LE slow --output-on-failure "${retry[@]}" "${limit[@]}" "$@") || status=1
echo "== x86 (wine32 through qemu): unit tests"
(cd "$root/build/x86" && ctest -j2 -L unit --output-on-failure "${retry[@]}" "${limit[@]}" "$@") || status=1
exit $status
