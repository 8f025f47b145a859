#!/usr/bin/env bash
# The Wine environment the tests and the demo run in: one prefix under
# build/, a persistent wineserver, a virtual display.
#
#   tools/wine-env.sh prepare   create the prefix once (about 20 s)
#   source tools/wine-env.sh    set WINEPREFIX and friends in this shell
#   wine_start / wine_stop      (after sourcing) server and display up/down
_wine_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${LAUNCHER_WINEPREFIX:-$_wine_root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINE64=/usr/lib/wine/wine64
# Wine maps file names and program arguments through the locale: outside a
# UTF-8 one, names with non-ASCII letters (as the tests use) cannot be made.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *[Uu][Tt][Ff]-8* | *[Uu][Tt][Ff]8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
export WINE32=/usr/lib/wine/wine

# Wine links the prefix user's shell folders (Desktop, Documents, Downloads,
# Music, Pictures, Videos, ...) to the host's home. Tests write shortcuts
# there and uninstall tests delete folder trees, so every link under a
# user's folder becomes a folder of the prefix's own. Run on every start:
# Wine may make the links again when it updates a prefix.
_wine_sandbox_folders() {
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/* "$WINEPREFIX"/drive_c/users/*/AppData/*/*; do
    [ -L "$link" ] || continue
    rm -f "$link" && mkdir -p "$link"
  done
}

_wine_prepare() {
  if [ -f "$WINEPREFIX/.launcher-ready" ]; then _wine_sandbox_folders; return 0; fi
  echo "[wine] creating prefix $WINEPREFIX" >&2
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  "$WINE64" wineboot -i >/dev/null 2>&1 || true
  # A crashing program must not start winedbg and hang its test.
  for key in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
             'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'; do
    "$WINE64" reg add "$key" /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
    "$WINE64" reg add "$key" /v Auto /t REG_SZ /d 0 /f >/dev/null 2>&1
  done
  /usr/lib/wine/wineserver -w
  _wine_sandbox_folders
  touch "$WINEPREFIX/.launcher-ready"
}

wine_start() {
  _wine_prepare
  if [ -z "${DISPLAY:-}" ]; then
    local n=$(( ($$ % 400) + 100 ))
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    _wine_xvfb=$!
    export DISPLAY=":$n"
  fi
  # A persistent server: Wine's helpers would otherwise inherit the test's
  # output pipe and keep CTest waiting. One already running (exit code 2)
  # serves as well.
  /usr/lib/wine/wineserver -p || true
  "$WINE64" cmd /c exit >/dev/null 2>&1 || true
}

wine_stop() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  if [ -n "${_wine_xvfb:-}" ]; then
    kill "$_wine_xvfb" 2>/dev/null || true
    unset _wine_xvfb
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    prepare) _wine_prepare ;;
    *) echo "usage: $0 prepare  (or source it)" >&2; exit 2 ;;
  esac
fi
