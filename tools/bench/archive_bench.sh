#!/usr/bin/env bash
# Extraction throughput of the launcher's ZIP and RAR readers on a 200 MB
# data set, from memory, next to unzip -t and unrar t on the same files.
#   tools/bench/archive_bench.sh     (after tools/build.sh x64)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/rar4.sh"
source "$root/tools/bench/bench_env.sh"
rar=$(rar4_tool)
work=$(mktemp -d)
bench_on_exit 'rm -rf "$work"'

# 200 MB like a game release: half text and tables that compress well,
# half already-compressed data that does not.
python3 - "$work/data" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(20261211)
os.makedirs(root + "/text")
os.makedirs(root + "/media")
words = [("word%d" % i) for i in range(5000)]
for n in range(10):
    with open("%s/text/table%02d.txt" % (root, n), "w") as f:
        size = 0
        while size < 10 * 1000 * 1000:
            line = " ".join(random.choice(words) for _ in range(12)) + "\n"
            f.write(line)
            size += len(line)
for n in range(10):
    with open("%s/media/pack%02d.bin" % (root, n), "wb") as f:
        f.write(os.urandom(10 * 1000 * 1000))
PY
(cd "$work/data" && zip -q -r -6 "$work/bench.zip" .)
(cd "$work/data" && "$rar" a -idq -ma4 -m3 -r "$work/bench.rar" .)
ls -l "$work/bench.zip" "$work/bench.rar"

bench_wine_start
echo "== the launcher's readers (wine64, from memory)"
/usr/lib/wine/wine64 "$root/build/x64/archive_bench.exe" "Z:${work//\//\\}\\bench.zip" \
  "Z:${work//\//\\}\\bench.rar"

rate() {  # name, seconds, bytes
  python3 -c "import sys; print('%s: %.3f s: %.1f MB/s' % (sys.argv[1], float(sys.argv[2]), int(sys.argv[3]) / 1e6 / float(sys.argv[2])))" "$@"
}
unpacked=$(du -sb --apparent-size "$work/data" | cut -f1)
echo "== the system tools (native, reading the files)"
for tool in "unzip -tq $work/bench.zip" "unrar t -idq $work/bench.rar"; do
  start=$(date +%s.%N)
  $tool >/dev/null
  end=$(date +%s.%N)
  rate "${tool%% *}" "$(python3 -c "print($end - $start)")" "$unpacked"
done
