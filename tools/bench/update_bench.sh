#!/usr/bin/env bash
# A player's first update, end to end: a release of one pack served by nginx
# on 127.0.0.1, a portable installation holding only the branded launcher
# and "guest.dat", and the launcher started until the stand-in client it
# starts at the end writes its command line. In the same run, `curl` and
# `unzip` fetch and unpack the same pack natively; the launcher's time is
# given next to theirs. The launcher's peak resident memory (the Linux
# process's VmHWM) is given for each release size, and next to it the peak
# of a second start on the installation that is now up to date (the idle
# launcher: its dialog, the file check, the client start).
#   tools/bench/update_bench.sh [build folder] [pack MiB ...]
# Defaults: build/x64 (or build/x86: the i686 launcher under 32-bit Wine),
# releases of 256, 1024 and 2048 MiB (random bytes and
# text in turns, so the pack compresses somewhat). Needs about 4 times the
# largest size free in the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/x64}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(256 1024 2048)
source "$root/tools/bench/bench_env.sh"
for program in Launcher.exe Brand.exe GameClient.exe; do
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
# command line; prints "<seconds> <peak KiB>".
run_launcher() {
  local install=$1 start peak_file="$work/peak"
  rm -f "$install/GameClient.cmdline.txt"
  start=$(now)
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
  # The stand-in client stays open; it is not part of the figure.
  pkill -f "update-bench.install.GameClient\\.exe" 2>/dev/null || true
  echo "$seconds $(cat "$peak_file")"
}

bench_wine_start
nginx_root="$work/serve"
bench_nginx "$nginx_root" "$work"

"$wine" "$build/Brand.exe" "$(windows_path "$build/Launcher.exe")" set \
  "SERVER_URL=http://127.0.0.1:$port/" UPDATE_PATH=/game/ \
  --out "$(windows_path "$work/Branded.exe")" >/dev/null

for mib in "${sizes[@]}"; do
  rm -rf "$work/client" "$nginx_root/game" "$work/install" "$work/native"
  mkdir -p "$work/client" "$work/install" "$work/native"
  python3 - "$work/client/world.dat" "$mib" <<'PY'
import os, random, sys
path, mib = sys.argv[1], int(sys.argv[2])
random.seed(20261213)
words = [("w%d" % i).encode() for i in range(20000)]
text = b"".join(b" ".join(random.choice(words) for _ in range(14)) + b"\n"
                for _ in range(12000))[: 1 << 20]
with open(path, "wb") as out:
    for i in range(mib):
        out.write(os.urandom(1 << 20) if i % 2 else text)
PY
  cp "$build/GameClient.exe" "$work/client/GameClient.exe"
  cat >"$work/description.json" <<'JSON'
{"modification": "bench", "clientVersion": "1.0.0",
 "packs": [{"file": "client.pkg", "type": "full", "files": ["*"]}],
 "ignore": ["GameClient.cmdline.txt", "GameClient.messages.txt"]}
JSON
  python3 "$root/tools/release/make_release.py" --client "$work/client" \
    --description "$work/description.json" --out "$nginx_root/game" >/dev/null
  rm -rf "$work/client"
  pack_bytes=$(stat -c %s "$nginx_root/game/client.pkg")
  cp "$work/Branded.exe" "$work/install/Launcher.exe"
  : >"$work/install/guest.dat"
  sync

  read -r seconds peak < <(run_launcher "$work/install")
  read -r idle_seconds idle_peak < <(run_launcher "$work/install")
  start=$(now)
  curl -s -o "$work/native/client.pkg" "http://127.0.0.1:$port/game/client.pkg"
  unzip -q -o "$work/native/client.pkg" -d "$work/native/out"
  native=$(echo "$(now) - $start" | bc)
  cmp -s "$work/native/out/world.dat" "$work/install/world.dat" ||
    { echo "the installed world.dat differs" >&2; exit 1; }
  awk -v mib="$mib" -v pack="$pack_bytes" -v s="$seconds" -v n="$native" -v peak="$peak" \
    -v idle="$idle_peak" -v idles="$idle_seconds" 'BEGIN {
      printf "release %d MiB (pack %.0f MB): launcher %.2f s, curl + unzip %.2f s: %.2f times;", \
        mib, pack / 1e6, s, n, s / n
      printf " peak resident %.0f MiB, idle start %.0f MiB (%.2f s): %.0f MiB beyond idle\n", \
        peak / 1024, idle / 1024, idles, (peak - idle) / 1024 }'
done
