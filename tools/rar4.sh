# Sourced: rar4_tool prints the path of a rar binary that still writes the
# RAR 2.9 format (-ma4). Debian's current rar (7.x) dropped that format, so
# the rar package of the previous release (bullseye, non-free) is fetched
# with apt into a cache folder and unpacked there; nothing is installed.
#   RAR4_CACHE: where the unpacked tool is kept (default under the
#   dependency cache, or a temporary folder when that is not writable).
#   RAR_MIRROR: the Debian mirror; once bullseye leaves the main mirrors,
#   http://archive.debian.org/debian.
rar4_tool() {
  local cache=${RAR4_CACHE:-/var/cache/launcher-deps/rar4}
  if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    cache=${TMPDIR:-/tmp}/launcher-rar4
    mkdir -p "$cache"
  fi
  local rar="$cache/root/usr/bin/rar"
  if [ ! -x "$rar" ]; then
    local apt_dir="$cache/apt"
    rm -rf "$apt_dir" "$cache/root"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/deb"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
         "${RAR_MIRROR:-http://deb.debian.org/debian} bullseye non-free" >"$apt_dir/sources.list"
    local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
                    -o "Dir::Etc::SourceParts=/nonexistent"
                    -o "Dir::State::Lists=$apt_dir/lists"
                    -o "Dir::Cache=$apt_dir/cache"
                    -o "APT::Sandbox::User=$(id -un)")
    apt-get -qq "${apt_opts[@]}" update >&2
    (cd "$apt_dir/deb" && apt-get -qq "${apt_opts[@]}" download rar >&2)
    dpkg-deb -x "$apt_dir"/deb/rar_*.deb "$cache/root"
  fi
  echo "$rar"
}
