#!/usr/bin/env bash
# Download throughput of the network transport under Wine: a 1 GiB file
# from nginx on 127.0.0.1, through the transport as the downloader's range
# job reads it (streamed), through plain synchronous WinInet (the ceiling
# under Wine) and with curl, in turns over several rounds of the same run.
# Loopback throughput under Wine swings by a factor of two or more from one
# run to the next on a small machine, so each side is given every run and
# the median and the best of its runs, with the transport's as a fraction
# of WinInet's. The transport
# reading whole bodies (as document jobs do) is measured once at the end.
# The file is sparse: the figures measure the HTTP path, not the disk.
#   tools/bench/net_bench.sh [build folder] [rounds, default 5]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/x64}
rounds=${2:-5}
source "$root/tools/bench/bench_env.sh"
work=$(mktemp -d)
bench_on_exit 'rm -rf "$work"'

mkdir -p "$work/root"
truncate -s 1G "$work/root/big.bin"
bench_nginx "$work/root" "$work"
url="http://127.0.0.1:$port/big.bin"
echo "== $url (1 GiB), $rounds rounds"

bench_wine_start
# Runs one side and keeps its MB/s under the side's name.
measure() {
  local side=$1 line
  shift
  line=$("$@")
  echo "$line"
  echo "$line" | grep -o '[0-9.]* MB/s' | cut -d' ' -f1 >>"$work/$side"
}
curl_once() {
  curl -s -o /dev/null -w '%{size_download} %{time_total}\n' "$url" |
    awk '{ printf "curl: %d bytes in %.3f s: %.1f MB/s\n", $1, $2, $1 / 1e6 / $2 }'
}
for round in $(seq "$rounds"); do
  echo "-- round $round"
  measure plain "$WINE64" "$build/net_bench.exe" "$url" plain
  measure stream "$WINE64" "$build/net_bench.exe" "$url" stream
  measure curl curl_once
done
median() { sort -g "$work/$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
best() { sort -g "$work/$1" | tail -1; }
for kind in median best; do
  stream=$($kind stream)
  plain=$($kind plain)
  echo "== $kind: transport (streamed) $stream MB/s, plain WinInet $plain MB/s, curl $($kind curl) MB/s;" \
    "transport / WinInet $(echo "$stream $plain" | awk '{ printf "%.2f", $1 / $2 }')"
done

echo "-- whole bodies (document jobs), once"
for block in -1 0; do
  "$WINE64" "$build/net_bench.exe" "$url" "$block"
done
