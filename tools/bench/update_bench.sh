#!/usr/bin/env bash
# A player's first update, end to end: a release served by nginx on
# 127.0.0.1, a portable installation holding only the branded launcher and
# "guest.dat", and the launcher started until the stand-in client it starts
# at the end writes its command line. In the same run, `curl` and `unzip`
# fetch and unpack the same packs natively; the launcher's time is given
# next to theirs. The launcher's peak resident memory (the Linux process's
# VmHWM) is given for each release, and next to it the peak of a second
# start on the installation that is now up to date (the idle launcher: its
# dialog, the file check, the client start).
#
# Where the launcher's time goes is read from its log, every line stamped
# as it is written (log_stamps.py): the seconds until the first page shows,
# until the manifest has arrived, until the last byte of the last pack, of
# unpacking after that, and of starting the client once the unpacker is
# done. Beside them the machine's limit on the same packs: `curl` alone,
# and our unpacker alone (unpack_bench.exe, each pack from a complete part
# file, as after its last byte).
#   tools/bench/update_bench.sh [build folder] [release ...]
# A release is a size in MiB in one pack ("1024"), or a size and a number
# of packs ("1024x8": eight packs of 128 MiB, each with a file of its own).
# Defaults: build/x64 (or build/x86: the i686 launcher under 32-bit Wine),
# releases of 256, 1024 and 2048 MiB (random bytes and text in turns, so
# the packs compress somewhat). Needs about 4 times the largest size free
# in the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/x64}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(256 1024 2048)
source "$root/tools/bench/bench_env.sh"
for program in Launcher.exe Brand.exe GameClient.exe unpack_bench.exe; do
  [ -f "$build/$program" ] || { echo "no $build/$program" >&2; exit 1; }
done
# The i686 build runs under 32-bit Wine.
wine=$WINE64
file "$build/Launcher.exe" | grep -q "PE32+" || wine=$WINE32
work="$build/update-bench"
rm -rf "$work"
mkdir -p "$work"
bench_on_exit 'rm -rf "$work"'

now() { date +%s.%N; }
# Wine's name of a Unix path (drive Z: is the Unix root).
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

# The peak resident memory in KiB of the Linux process whose command line
# matches pattern, followed until it ends.
follow_peak() {
  local pattern=$1 pid="" peak=0 value
  for _ in $(seq 200); do
    pid=$(pgrep -f "$pattern" | head -1 || true)
    [ -n "$pid" ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || { echo 0; return; }
  while value=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [ -n "$value" ]; do
    [ "$value" -gt "$peak" ] && peak=$value
    # UPDATE_BENCH_TRACE=file: the resident memory over time, to find
    # which phase of the run holds it.
    if [ -n "${UPDATE_BENCH_TRACE:-}" ]; then
      echo "$(date +%s.%N) $(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)" \
        >>"$UPDATE_BENCH_TRACE"
    fi
    sleep 0.1
  done
  echo "$peak"
}

# Starts the installation's launcher and waits until the client wrote its
# command line; prints "<seconds> <peak KiB>". With a stamps file, the
# launcher's log lines go there, each with the seconds since the start.
run_launcher() {
  local install=$1 stamps=${2:-} start peak_file="$work/peak" stamper=""
  rm -f "$install/GameClient.cmdline.txt"
  start=$(now)
  if [ -n "$stamps" ]; then
    rm -f "$stamps"
    python3 "$root/tools/bench/log_stamps.py" "$install" "$stamps" "$start" </dev/null &
    stamper=$!
  fi
  (cd "$install" && "$wine" "$install/Launcher.exe" </dev/null >/dev/null 2>&1 &)
  follow_peak "update-bench.install.Launcher\\.exe" >"$peak_file" &
  local follower=$!
  for _ in $(seq 36000); do
    [ -s "$install/GameClient.cmdline.txt" ] && break
    sleep 0.05
  done
  local seconds
  seconds=$(echo "$(now) - $start" | bc)
  [ -s "$install/GameClient.cmdline.txt" ] || { echo "the client was not started" >&2; exit 1; }
  wait "$follower"
  if [ -n "$stamper" ]; then
    kill "$stamper" 2>/dev/null || true
    wait "$stamper" 2>/dev/null || true
  fi
  # The stand-in client stays open; it is not part of the figure.
  pkill -f "update-bench.install.GameClient\\.exe" 2>/dev/null || true
  echo "$seconds $(cat "$peak_file")"
}

# The seconds of the first stamped log line that starts with text (of the
# last such line with "last"); 0 when there is none.
stamp_of() {  # stamps text [last]
  [ -s "$1" ] || { echo 0; return; }
  awk -v text="$2" -v last="${3:-}" '
    { line = substr($0, index($0, " ") + 1) }
    index(line, text) == 1 { at = $1; if (!last) exit }
    END { print at == "" ? 0 : at }' "$1"
}

# The client of a release of mib MiB in count packs (random bytes and text
# in turns), and its description for the release builder.
make_client() {  # mib count
  python3 - "$work/client" "$work/description.json" "$1" "$2" <<'PY'
import json, os, random, sys
folder, description, mib, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
random.seed(20261213)
words = [("w%d" % i).encode() for i in range(20000)]
text = b"".join(b" ".join(random.choice(words) for _ in range(14)) + b"\n"
                for _ in range(12000))[: 1 << 20]
names = ["world.dat"] if count == 1 else ["world%d.dat" % n for n in range(count)]
for n, name in enumerate(names):
    with open(os.path.join(folder, name), "wb") as out:
        for i in range(mib * n // count, mib * (n + 1) // count):
            out.write(os.urandom(1 << 20) if i % 2 else text)
# The client's program goes with the first pack.
files = [[name] for name in names]
files[0].append("GameClient.exe")
packs = [{"file": "client%s.pkg" % ("" if count == 1 else n), "type": "full", "files": f}
         for n, f in enumerate(files)]
json.dump({"modification": "bench", "clientVersion": "1.0.0", "packs": packs,
           "ignore": ["GameClient.cmdline.txt", "GameClient.messages.txt"]},
          open(description, "w"))
PY
}

bench_wine_start
nginx_root="$work/serve"
bench_nginx "$nginx_root" "$work"

"$wine" "$build/Brand.exe" "$(windows_path "$build/Launcher.exe")" set \
  "SERVER_URL=http://127.0.0.1:$port/" UPDATE_PATH=/game/ \
  --out "$(windows_path "$work/Branded.exe")" >/dev/null

for release in "${sizes[@]}"; do
  mib=${release%x*}
  count=1
  [ "$release" = "$mib" ] || count=${release#*x}
  rm -rf "$work/client" "$nginx_root/game" "$work/install" "$work/native" "$work/alone"
  mkdir -p "$work/client" "$work/install" "$work/native"
  cp "$build/GameClient.exe" "$work/client/GameClient.exe"
  make_client "$mib" "$count"
  python3 "$root/tools/release/make_release.py" --client "$work/client" \
    --description "$work/description.json" --out "$nginx_root/game" >/dev/null
  rm -rf "$work/client"
  packs=("$nginx_root"/game/*.pkg)
  pack_bytes=$(cat "${packs[@]}" | wc -c)
  cp "$work/Branded.exe" "$work/install/Launcher.exe"
  : >"$work/install/guest.dat"
  sync

  read -r seconds peak < <(run_launcher "$work/install" "$work/stamps")
  read -r idle_seconds idle_peak < <(run_launcher "$work/install")
  start=$(now)
  for pack in "${packs[@]}"; do
    curl -s -o "$work/native/${pack##*/}" "http://127.0.0.1:$port/game/${pack##*/}"
    unzip -q -o "$work/native/${pack##*/}" -d "$work/native/out"
  done
  native=$(echo "$(now) - $start" | bc)
  for file in "$work"/native/out/world*.dat; do
    cmp -s "$file" "$work/install/${file##*/}" ||
      { echo "the installed ${file##*/} differs" >&2; exit 1; }
  done
  rm -rf "$work/native"
  mkdir -p "$work/native"

  # The machine's limit on the same packs.
  start=$(now)
  for pack in "${packs[@]}"; do
    curl -s -o "$work/native/${pack##*/}" "http://127.0.0.1:$port/game/${pack##*/}"
  done
  curl_alone=$(echo "$(now) - $start" | bc)
  rm -rf "$work/native"
  unpack_alone=0
  for pack in "${packs[@]}"; do
    mkdir -p "$work/alone"
    one=$("$wine" "$build/unpack_bench.exe" "$(windows_path "$pack")" \
      "$(windows_path "$work/alone.part")" "$(windows_path "$work/alone")" 2>/dev/null |
      tr -d '\r' | sed -n 's/^unpack_seconds=//p')
    unpack_alone=$(echo "$unpack_alone + ${one:-0}" | bc)
    rm -rf "$work/alone" "$work/alone.part"
  done

  page=$(stamp_of "$work/stamps" "Msg cycle - start")
  manifest=$(stamp_of "$work/stamps" "update.rxml Received")
  last_byte=$(stamp_of "$work/stamps" "Add task for unpacker:" last)
  unpacked=$(stamp_of "$work/stamps" "Finish unpack thread .. OK")
  [ -z "${UPDATE_BENCH_LOG:-}" ] || cp "$work/stamps" "$UPDATE_BENCH_LOG.$release"
  awk -v release="$release" -v pack="$pack_bytes" -v s="$seconds" -v n="$native" \
    -v peak="$peak" -v idle="$idle_peak" -v idles="$idle_seconds" -v page="$page" \
    -v manifest="$manifest" -v last="$last_byte" -v unpacked="$unpacked" \
    -v curl="$curl_alone" -v alone="$unpack_alone" 'BEGIN {
      printf "release %s MiB (packs %.0f MB): launcher %.2f s, curl + unzip %.2f s: %.2f times;", \
        release, pack / 1e6, s, n, s / n
      printf " peak resident %.0f MiB, idle start %.0f MiB (%.2f s): %.0f MiB beyond idle\n", \
        peak / 1024, idle / 1024, idles, (peak - idle) / 1024
      printf "  launcher: first page %.2f s, manifest %.2f s, last byte %.2f s,", \
        page, manifest, last
      printf " unpacking after it %.2f s, client start after that %.2f s\n", \
        unpacked - last, s - unpacked
      printf "  limit: curl alone %.2f s (launcher: %.2f s from manifest to last byte),", \
        curl, last - manifest
      printf " our unpacker alone %.2f s\n", alone }'
done
