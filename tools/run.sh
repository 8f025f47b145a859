#!/usr/bin/env bash
# The demo: builds everything, makes a release of a small game client with
# the release builder, serves it on 127.0.0.1 and runs Launcher.exe from an
# installation folder under wine64. The first run downloads and unpacks the
# release and starts the stand-in client; the second finds nothing to
# download and starts the client at once.
#
# With a DISPLAY the launcher's window is shown there; without one it runs on
# a virtual display. Everything is written under build/demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/prepare.sh"

demo="$root/build/demo"
client="$demo/client"
server_root="$demo/server"
install="$demo/Talvex Game"
# Where the shipped configuration's update path points the launcher.
release="$server_root/talvex/live"

rm -rf "$demo"
mkdir -p "$client" "$release" "$install"

echo "== the release"
python3 "$root/tools/demo/make_client.py" "$client"
cp "$root/build/x64/GameClient.exe" "$client/"
python3 "$root/tools/release/make_release.py" --client "$client" \
  --description "$root/tools/demo/release.json" --out "$release"
ls -l "$release"

echo "== the server"
python3 "$root/tests/support/distributor_server.py" --root "$server_root" \
  --port-file "$demo/port" --log "$demo/requests.log" &
server=$!
stop_demo() {
  kill "$server" 2>/dev/null || true
  "$WINE64" taskkill /f /im GameClient.exe >/dev/null 2>&1 || true
  wine_stop
}
trap stop_demo EXIT
for _ in $(seq 100); do [ -s "$demo/port" ] && break; sleep 0.1; done
port=$(cut -d' ' -f1 "$demo/port")
echo "serving $server_root on http://127.0.0.1:$port/"

echo "== the installation: $install"
# A portable installation (guest.dat beside the launcher) is updated where
# it stands, without registry entries.
cp "$root/build/x64/Launcher.exe" "$install/"
: > "$install/guest.dat"
(cd "$install" && "$WINE64" "$root/build/x64/Brand.exe" Launcher.exe set \
  "SERVER_URL=http://127.0.0.1:$port/")

run_launcher() {
  local title=$1
  echo "== $title"
  : > "$demo/requests.log"
  rm -f "$install/GameClient.cmdline.txt"
  (cd "$install" && "$WINE64" Launcher.exe) || true
  echo "requests:"
  sed 's/^/  /' "$demo/requests.log"
  for _ in $(seq 100); do [ -s "$install/GameClient.cmdline.txt" ] && break; sleep 0.1; done
  if [ -s "$install/GameClient.cmdline.txt" ]; then
    echo "the client was started with: $(cat "$install/GameClient.cmdline.txt")"
  else
    echo "the client was not started; the launcher's log:"
    cat "$(ls -t "$install"/*.log | head -1)"
    exit 1
  fi
  "$WINE64" taskkill /f /im GameClient.exe >/dev/null 2>&1 || true
}

run_launcher "first run: the whole release is downloaded"
if diff -r -x '*.log' -x logs -x guest.dat -x update.xml -x CUD.dat -x CIF.dat -x Launcher.exe \
     -x 'GameClient.*.txt' -x applist.dat "$client" "$install"; then
  echo "the installation holds the release's files"
else
  echo "the installation differs from the release" >&2
  exit 1
fi
run_launcher "second run: nothing to download"
echo "== done (everything is under $demo)"
