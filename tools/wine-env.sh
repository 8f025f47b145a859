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
# winemenubuilder off: Wine would otherwise turn every shortcut the tests
# make into menu entries and desktop files of the host's home.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
export WINE64=/usr/lib/wine/wine64
# Wine maps file names and program arguments through the locale: outside a
# UTF-8 one, names with non-ASCII letters (as the tests use) cannot be made.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *[Uu][Tt][Ff]-8* | *[Uu][Tt][Ff]8*) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
export WINE32=/usr/lib/wine/wine

# Wine links the prefix user's shell folders (Desktop, Documents, Downloads,
# Music, Pictures, Videos, Templates, ...) to the host's home, some of them
# several levels down (AppData\Roaming\Microsoft\Windows\Templates). Tests
# write shortcuts there and uninstall tests delete folder trees, so every
# link under the users' folders, however deep, that leads out of the prefix
# becomes a folder of the prefix's own. Run on every start: Wine may make
# the links again when it updates a prefix.

# Calls "$2 LINK TARGET" for every symbolic link under the users' folders of
# prefix $1 whose target, all links resolved, lies outside the prefix. Links
# are not followed, so nothing below a link is visited.
_wine_for_outside_links() {
  local prefix=$1 action=$2 root link target
  [ -d "$prefix/drive_c/users" ] || return 0
  root=$(readlink -m -- "$prefix")
  while IFS= read -r -d '' link; do
    target=$(readlink -m -- "$link")
    case "$target" in
      "$root" | "$root"/*) ;;
      *) "$action" "$link" "$target" ;;
    esac
  done < <(find "$prefix/drive_c/users" -type l -print0)
}

# Wine links folders only: each becomes an empty folder in its place.
_wine_replace_link() { rm -f -- "$1" && mkdir -p -- "$1"; }
_wine_print_link() { printf '[wine]   %s -> %s\n' "$1" "$2"; }

_wine_sandbox_folders() {
  _wine_for_outside_links "${1:-$WINEPREFIX}" _wine_replace_link
}

# Status 1, naming each link, while a link under the users' folders of the
# prefix ($1, default WINEPREFIX) leads outside it.
_wine_check_sandbox() {
  local prefix=${1:-$WINEPREFIX} found
  found=$(_wine_for_outside_links "$prefix" _wine_print_link)
  [ -z "$found" ] && return 0
  {
    echo "[wine] refusing to start: links in the prefix's user folders lead out of the"
    echo "[wine] prefix, where tests would write shortcuts and delete folders:"
    printf '%s\n' "$found"
    echo "[wine] replace each with a folder (rm the link, mkdir it), then start again."
  } >&2
  return 1
}

_wine_prepare() {
  if [ -f "$WINEPREFIX/.launcher-ready" ]; then
    _wine_sandbox_folders
    _wine_check_sandbox
    return
  fi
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
  _wine_check_sandbox
}

# Refuses (status 1) to start while the prefix leads out to the host.
wine_start() {
  _wine_prepare || return 1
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
