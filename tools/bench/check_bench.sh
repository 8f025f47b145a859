#!/usr/bin/env bash
# The checker's full file check under Wine over a 2 GiB installation of 200
# files (a few of 256 MiB, the rest of varied sizes), with the manifest the
# release builder writes for it: warm cache, the real CCheckerThread, an
# empty download queue at the end; the rate and the check's peak private
# memory beyond the idle process. In the same run, cksum over the same files
# (native, warm cache).
#   tools/bench/check_bench.sh [build folder]   (after building check_bench)
# The files go to a fresh folder under $CHECK_BENCH_DIR (default /tmp),
# which needs about 4.5 GiB free while the release is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/x64}
source "$root/tools/bench/bench_env.sh"
base=${CHECK_BENCH_DIR:-/tmp}
free=$(df -Pk "$base" | awk 'NR == 2 { print $4 }')
if [ "$free" -lt $((5 * 1024 * 1024)) ]; then
  echo "check_bench: $base has less than 5 GiB free" >&2
  exit 1
fi
work=$(mktemp -d "$base/check_bench.XXXXXX")
bench_on_exit 'rm -rf "$work"'

# The client: 4 files of 256 MiB in big/ and 196 of log-normally distributed
# sizes (from 4 KiB) in 8 folders, 2 GiB in all; one pack per folder.
python3 - "$work/client" "$work/packs.json" <<'PY'
import json, os, random, sys
client, description = sys.argv[1], sys.argv[2]
random.seed(20261212)
total, big = 2 << 30, 256 << 20
weights = [random.lognormvariate(0, 1.2) for _ in range(196)]
rest = total - 4 * big
sizes = [max(4096, int(rest * w / sum(weights))) for w in weights]
sizes[-1] += rest - sum(sizes)
files = [("big/part%d.bin" % n, big) for n in range(4)]
files += [("data%d/file%03d.bin" % (n % 8, n), size) for n, size in enumerate(sizes)]
for name, size in files:
    path = os.path.join(client, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        while size:
            block = os.urandom(min(size, 8 << 20))
            f.write(block)
            size -= len(block)
packs = [{"file": "big.pkg", "type": "full", "files": ["big"]}]
packs += [{"file": "data%d.pkg" % n, "type": "full", "files": ["data%d" % n]} for n in range(8)]
with open(description, "w") as f:
    json.dump({"packs": packs}, f)
PY
bytes=$(find "$work/client" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s }')
largest=$(find "$work/client/data"* -type f -printf '%s\n' | sort -n | tail -1)
echo "== client: $(find "$work/client" -type f | wc -l) files, $bytes bytes;" \
  "$largest bytes the largest outside big/"

start=$(date +%s.%N)
python3 "$root/tools/release/make_release.py" --client "$work/client" \
  --description "$work/packs.json" --out "$work/release"
end=$(date +%s.%N)
echo "== release builder: $(python3 -c "print('%.1f' % ($end - $start))") s"
cp "$work/release/update.xml" "$work/update.xml"
rm -rf "$work/release"  # only the manifest is needed

echo "== the checker (wine64, the installation is the client folder)"
bench_wine_start
"$WINE64" "$build/check_bench.exe" "Z:${work//\//\\}\\client" "Z:${work//\//\\}\\update.xml"

echo "== cksum (native, same files)"
list=$(cd "$work/client" && find . -type f | sort)
(cd "$work/client" && cat $list >/dev/null)  # warm
best=
for _ in 1 2 3; do
  start=$(date +%s.%N)
  (cd "$work/client" && cksum $list >/dev/null)
  end=$(date +%s.%N)
  best=$(python3 -c "import sys; t = $end - $start; b = '$best'; print(min(t, float(b)) if b else t)")
done
python3 -c "print('cksum: %.3f GB in %.3f s: %.2f GB/s' % ($bytes / 1e9, $best, $bytes / 1e9 / $best))"
