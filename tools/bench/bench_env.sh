#!/usr/bin/env bash
# Sourced by every benchmark script (after setting $root): the Wine
# environment, and one exit path that stops what the benchmark started, in
# reverse order, however it ends (its last line, a failed command under
# set -e, Ctrl-C, kill, a closed terminal). A benchmark left running would
# hold the caller's output open: `net_bench.sh | tail` would never return.
#
#   bench_on_exit 'command'   run command on the way out
#   bench_wine_start          display and Wine server, stopped on the way out
#                             (a server that was already running is left be)
#   bench_nginx ROOT WORK     nginx on 127.0.0.1 serving ROOT (its own files
#                             in WORK), stopped on the way out; sets $port
source "$root/tools/wine-env.sh"

_bench_cleanups=()
bench_on_exit() { _bench_cleanups+=("$1"); }

_bench_exit() {
  local status=$?
  trap - EXIT INT TERM HUP
  local i
  for ((i = ${#_bench_cleanups[@]} - 1; i >= 0; i--)); do
    eval "${_bench_cleanups[i]}" || true
  done
  exit "$status"
}
trap _bench_exit EXIT
# A signal ends the script through the EXIT trap with the usual status.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

bench_wine_start() {
  _wine_prepare
  # Started here, with no descriptor of ours: it outlives the programs it
  # serves, so it must not keep the caller's pipe open. Exit status 0 means
  # no server ran for this prefix before.
  if /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1; then
    bench_on_exit '/usr/lib/wine/wineserver -k 2>/dev/null; /usr/lib/wine/wineserver -w 2>/dev/null'
  fi
  wine_start </dev/null
  if [ -n "${_wine_xvfb:-}" ]; then
    bench_on_exit 'kill "$_wine_xvfb" 2>/dev/null; wait "$_wine_xvfb" 2>/dev/null'
  fi
}

bench_nginx() {
  mkdir -p "$1" "$2/nginx"
  python3 "$root/tests/support/nginx.py" --port-file "$2/port" --root "$1" --work "$2/nginx" \
    </dev/null &
  _bench_nginx=$!
  bench_on_exit 'kill "$_bench_nginx" 2>/dev/null; wait "$_bench_nginx" 2>/dev/null'
  for _ in $(seq 100); do [ -s "$2/port" ] && break; sleep 0.1; done
  port=$(cut -d' ' -f1 "$2/port")
}
