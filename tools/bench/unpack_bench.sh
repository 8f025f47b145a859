#!/usr/bin/env bash
# Peak memory and speed of installing a 1 GiB pack: a ZIP of one 700 MiB
# file and 40 of 12 MiB, random bytes and text in turns so that it
# compresses somewhat, fed to the unpacker in the downloader's blocks and
# unpacked by a package task (unpack_bench.exe, under wine64).
#   tools/bench/unpack_bench.sh [build folder] [block KiB]
# The build folder (default build/x64) must hold unpack_bench.exe; the big
# files go to a folder inside it and are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/x64}" && pwd)
block_kib=${2:-1024}
source "$root/tools/wine-env.sh"
[ -x "$build/unpack_bench.exe" ] || { echo "no $build/unpack_bench.exe" >&2; exit 1; }
work="$build/unpack-bench"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
free_kib=$(df -Pk "$work" | awk 'NR == 2 {print $4}')
if [ "$free_kib" -lt $((5 * 1024 * 1024)) ]; then
  echo "needs 5 GiB free in $work, has $((free_kib / 1024)) MiB" >&2
  exit 1
fi

python3 - "$work" <<'PY'
import os, random, sys, zipfile
work = sys.argv[1]
random.seed(20261212)
words = [("w%d" % i).encode() for i in range(20000)]
texts = []
for _ in range(16):  # 16 different MiB of text
    line_pieces, size = [], 0
    while size < 1 << 20:
        line = b" ".join(random.choice(words) for _ in range(14)) + b"\n"
        line_pieces.append(line)
        size += len(line)
    texts.append(b"".join(line_pieces)[: 1 << 20])

def write(path, mib):
    with open(path, "wb") as f:
        for _ in range(mib):
            f.write(os.urandom(1 << 20) if random.random() < 0.8 else random.choice(texts))

os.makedirs(work + "/client/data")
write(work + "/client/data/world.bin", 700)
for n in range(40):
    write(work + "/client/data/part%02d.bin" % n, 12)
with zipfile.ZipFile(work + "/pack.zip", "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    z.write(work + "/client/data", "data")
    for name in sorted(os.listdir(work + "/client/data")):
        z.write(work + "/client/data/" + name, "data/" + name)
PY
du -sh --apparent-size "$work/client" "$work/pack.zip"
mkdir -p "$work/install"

windows() { echo "Z:${1//\//\\}"; }
wine_start
/usr/lib/wine/wine64 "$build/unpack_bench.exe" "$(windows "$work/pack.zip")" \
  "$(windows "$work/pack.part")" "$(windows "$work/install")" "$block_kib"
cmp "$work/client/data/world.bin" "$work/install/data/world.bin"
echo "world.bin unpacked intact"
