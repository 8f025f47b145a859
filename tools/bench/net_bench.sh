#!/usr/bin/env bash
# Download throughput of the network transport under Wine: a 1 GiB file
# from nginx on 127.0.0.1, through the transport (streamed as the
# downloader's range job; then whole bodies with an adaptive read block and
# with all free space), through plain
# synchronous WinInet (the ceiling under Wine) and with curl, in the same
# run. The file is sparse: the figures measure the HTTP path, not
# the disk.
#   tools/bench/net_bench.sh [build folder]   (after building net_bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/x64}
source "$root/tools/bench/bench_env.sh"
work=$(mktemp -d)
bench_on_exit 'rm -rf "$work"'

mkdir -p "$work/root" "$work/nginx"
truncate -s 1G "$work/root/big.bin"
python3 "$root/tests/support/nginx.py" --port-file "$work/port" --root "$work/root" \
  --work "$work/nginx" </dev/null &
nginx_pid=$!
bench_on_exit 'kill "$nginx_pid" 2>/dev/null; wait "$nginx_pid" 2>/dev/null'
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cut -d' ' -f1 "$work/port")
url="http://127.0.0.1:$port/big.bin"
echo "== $url (1 GiB)"

bench_wine_start
for block in stream -1 0 plain; do
  "$WINE64" "$build/net_bench.exe" "$url" "$block"
done

echo "== curl -o /dev/null (native)"
curl -s -o /dev/null -w '%{size_download} %{time_total}\n' "$url" |
  awk '{ printf "curl: %d bytes in %.3f s: %.1f MB/s\n", $1, $2, $1 / 1e6 / $2 }'
