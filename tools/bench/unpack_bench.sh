#!/usr/bin/env bash
# Peak memory and speed of installing a 1 GiB pack: one 700 MiB file and 40
# of 12 MiB (with a size in MiB: 70 % in the one file, the rest in the 40),
# random bytes and text in turns so that it compresses somewhat,
# packed as ZIP (Python's zipfile, deflate level 1) and as RAR 2.9 (rar -ma4
# -m3). Each pack is fed to the unpacker in the downloader's blocks and
# unpacked from its part file by a package task (unpack_bench.exe, under
# wine64); in the same run `unzip` and `unrar x` unpack the same packs
# natively, and the launcher's time is given as a fraction of theirs.
#   tools/bench/unpack_bench.sh [build folder] [block KiB] [zip|rar|both] [MiB]
#                               [small files]
# The build folder (default build/x64) must hold unpack_bench.exe; the big
# files go to a folder inside it and are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/x64}" && pwd)
block_kib=${2:-1024}
kinds=${3:-both}
client_mib=${4:-1180}
small_files=${5:-0}
source "$root/tools/bench/bench_env.sh"
source "$root/tools/rar4.sh"
[ -x "$build/unpack_bench.exe" ] || { echo "no $build/unpack_bench.exe" >&2; exit 1; }
work="$build/unpack-bench"
rm -rf "$work"
mkdir -p "$work"
bench_on_exit 'rm -rf "$work"'
free_kib=$(df -Pk "$work" | awk 'NR == 2 {print $4}')
if [ "$free_kib" -lt $((7 * 1024 * 1024)) ]; then
  echo "needs 7 GiB free in $work, has $((free_kib / 1024)) MiB" >&2
  exit 1
fi

python3 - "$work" "$client_mib" "$small_files" <<'PY'
import os, random, sys, zipfile
work, client_mib, small_files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
world_mib = client_mib * 700 // 1180
part_mib = max(1, (client_mib - world_mib) // 40)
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
write(work + "/client/data/world.bin", world_mib)
for n in range(40):
    write(work + "/client/data/part%02d.bin" % n, part_mib)
for n in range(small_files):
    folder = work + "/client/data/small/d%03d" % (n // 100)
    os.makedirs(folder, exist_ok=True)
    size = random.randint(1000, 40000)
    with open(folder + "/f%02d.dat" % (n % 100), "wb") as f:
        f.write(os.urandom(size) if random.random() < 0.5 else random.choice(texts)[:size])
with zipfile.ZipFile(work + "/pack.zip", "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    for folder, _, names in sorted(os.walk(work + "/client/data")):
        inside = os.path.relpath(folder, work + "/client")
        z.write(folder, inside)
        for name in sorted(names):
            z.write(folder + "/" + name, inside + "/" + name)
PY
if [ "$kinds" != zip ]; then
  rar=$(rar4_tool)
  (cd "$work/client" && "$rar" a -ma4 -m3 -idq -r "$work/pack.rar" data)
fi
du -sh --apparent-size "$work/client" "$work"/pack.*
echo "load: $(uptime)"
bench_wine_start

windows() { echo "Z:${1//\//\\}"; }
seconds_of() { python3 -c "import sys; print('%.3f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$@"; }

# The launcher: feeds the pack into a part file, then unpacks it; prints
# the unpack time.
launcher() {  # pack
  rm -rf "$work/install" "$work/pack.part"
  mkdir -p "$work/install"
  "$WINE64" "$build/unpack_bench.exe" "$(windows "$1")" "$(windows "$work/pack.part")" \
    "$(windows "$work/install")" "$block_kib" | tee "$work/launcher.log" >&2
  cmp "$work/client/data/world.bin" "$work/install/data/world.bin"
  echo "world.bin unpacked intact" >&2
  sed -n 's/^unpack_seconds=//p' "$work/launcher.log"
}

# The native tool into a fresh folder; prints its time.
native() {  # command...
  rm -rf "$work/native"
  mkdir -p "$work/native"
  local start end
  start=$(date +%s.%N)
  (cd "$work/native" && "$@" >/dev/null)
  end=$(date +%s.%N)
  cmp "$work/client/data/world.bin" "$work/native/data/world.bin"
  seconds_of "$start" "$end"
}

compare() {  # kind, pack, native command...
  local kind=$1 pack=$2
  shift 2
  local ours theirs bytes
  bytes=$(stat -c %s "$pack")
  ours=$(launcher "$pack")
  theirs=$(native "$@")
  rm -rf "$work/native" "$work/install" "$work/pack.part"
  python3 - "$kind" "$bytes" "$ours" "$theirs" "$1" <<'PY'
import sys
kind, size, ours, theirs, tool = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
print("%s pack %.1f MB: launcher %.2f s (%.1f MB/s), %s %.2f s (%.1f MB/s): %.2f times its speed"
      % (kind, size / 1e6, ours, size / 1e6 / ours, tool, theirs, size / 1e6 / theirs, theirs / ours))
PY
}

if [ "$kinds" != rar ]; then
  compare ZIP "$work/pack.zip" unzip -q "$work/pack.zip"
fi
if [ "$kinds" != zip ]; then
  compare RAR "$work/pack.rar" unrar x -idq "$work/pack.rar"
fi
