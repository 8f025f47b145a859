// The in-memory model of one update manifest ("update.xml"): its packs, the
// files each pack installs, the applications it offers, the increments and
// the launcher it brings. Relative paths are lower-cased before they become
// keys; pack names keep their case. Maps compare UTF-16 code units.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

namespace update {

// The stored numbers are used by the checker and the unpacker.
enum PackType : int32_t {
  ptFull = 0,       // a part of the client every installation has
  ptExt = 1,        // an external application the user may choose
  ptInt = 2,        // an internal application that comes with the client
  ptAdd = 3,        // an additional package, taken only when asked for
  ptIncrement = 4,  // newer copies of files of other packs
  ptUnknown = 5,
};

// The platform a pack is for: every one, 32-bit or 64-bit Windows.
enum PackPlatform : int32_t { ppAll = 0, pp32 = 1, pp64 = 2 };

struct PackInfo {
  PackType type = ptUnknown;
  int32_t platform = ppAll;
  std::wstring file;
  uint32_t crc = 0;
  uint32_t size = 0;
};

struct FileInfo {
  std::wstring pack;  // the file of the PACK it belongs to
  std::wstring exec;  // for files of an "ext" pack: that pack's EXEC
  PackType type = ptUnknown;
  uint32_t crc = 0;
  uint32_t size = 0;
};

using FileTable = std::map<std::wstring, FileInfo>;

struct ExtAppInfo {
  std::wstring pack;
  std::wstring name;
  std::wstring exec;
  std::wstring help;
  std::wstring cmdl;
  bool sel = true;
};

struct IntAppInfo {
  std::wstring pack;
  std::wstring exec;
  std::wstring name;
};

struct IncrementInfo {
  bool usable = true;
  std::wstring pack;
  uint32_t size = 0;
  FileTable files;
};

struct LauncherInfo {
  std::string version;  // launcherVersion as written
  uint32_t size = 0;
  bool hasCrc = false;
  uint32_t crc = 0;
  std::string url;  // "" when absent
};

// The tables a check builds from the new manifest.
struct NewManifest {
  std::map<std::wstring, PackInfo> packs;  // by pack file
  FileTable newFiles;
  std::list<IncrementInfo> increments;
  std::list<ExtAppInfo> extApps;
  std::list<IntAppInfo> intApps;
  std::set<std::wstring> ignorePaths;
  std::set<std::wstring> ignoreMasks;
  // Set when the manifest was refused for a path that would leave the
  // installation folder (absolute, with a drive, or climbing with "..").
  std::wstring unsafePath;
};

// The table a check builds from the previous manifest: only pack, crc and
// size of each entry are meaningful.
struct PreviousManifest {
  FileTable oldFiles;
  std::wstring unsafePath;  // as in NewManifest
};

}  // namespace update
