/*
 * Works out where an installation lives and whether the launcher may write there. Folder text is
 * normalised by CleanFolder before any comparison. The ten registry slots, the "Directory" value
 * and Program Files are gathered into InstallFolderSources, which SuggestInstallFolder then walks
 * in order. The virtual store copy of a folder is located from the local application data folder
 * and removed. The write tests create a test file or a registry key under HKEY_LOCAL_MACHINE.
 */
#include "logic/install_folder.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>

#include "shell/folder_tree.h"
#include "shell/special_folders.h"
#include "core/file.h"
#include "core/install_slot_names.h"
#include "core/registry.h"
#include "core/text.h"

namespace logic {
namespace {

// ReadInstallSlots returns either no entries (key missing) or exactly this many, one per slot
// index.
const int kSlotCount = 10;
// Shorter folders ("C:\" and less) are never installations.
const size_t kShortestFolder = 4;
const size_t kMaxProgramFilesChars = 260;
const wchar_t kTestFileName[] = L"$test.bat";

// A key that cannot be opened and a value that cannot be read both give an empty string, so
// callers cannot tell a missing value from an empty one.
std::wstring ReadValue(HKEY hive, const std::wstring& path, const wchar_t* name,
                       size_t maxChars = 1023) {
  core::CRegKey key;
  std::wstring value;
  if (!key.Open(hive, path) || !key.ReadString(name, &value, maxChars)) return std::wstring();
  return value;
}

// One path segment of the rest climbs out of the virtual store.
bool ClimbsOut(const std::wstring& relative) {
  // Segments are split on either slash, and only a segment that is exactly ".." counts.
  // "Game\..\x" climbs out, "Game..\x" does not. The loop runs while start <= size, so the segment
  // after a trailing separator is still visited.
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = relative.size();
    if (relative.compare(start, end - start, L"..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// For example, "\"C:/Games//X/\"" loses its quotes, turns into "C:\Games\\X\", has its doubled
// backslash skipped and then its trailing one removed, giving C:\Games\X.
std::wstring CleanFolder(const std::wstring& folder) {
  std::wstring clean;
  for (wchar_t c : folder) {
    if (c == L'"') continue;
    if (c == L'/') c = L'\\';
    if (c == L'\\' && !clean.empty() && clean.back() == L'\\') continue;
    clean += c;
  }
  // After collapsing, at most one trailing backslash can remain, so "C:\" ends up as "C:".
  if (!clean.empty() && clean.back() == L'\\') clean.pop_back();
  return clean;
}

std::vector<std::wstring> ReadInstallSlots(const std::wstring& regPath) {
  core::CRegKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, regPath + L"\\Install")) return {};
  std::vector<std::wstring> slots(kSlotCount);
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (!key.ReadString(core::SlotValueName(slot).c_str(), &slots[slot], 1023)) slots[slot].clear();
  return slots;
}

int FindInstallSlot(const std::wstring& regPath, const std::wstring& folder) {
  const std::vector<std::wstring> slots = ReadInstallSlots(regPath);
  const std::wstring wanted = CleanFolder(folder);
  // An empty wanted folder never matches, not even an empty slot. The first matching slot in slot
  // order wins.
  for (size_t slot = 0; slot < slots.size(); ++slot)
    if (!wanted.empty() && core::SameTextIgnoringCase(CleanFolder(slots[slot]), wanted))
      return static_cast<int>(slot);
  return -1;
}

InstallFolderSources ReadInstallFolderSources(const std::wstring& regPath,
                                              const std::wstring& fullName) {
  InstallFolderSources sources;
  sources.registered = ReadInstallSlots(regPath);
  sources.folderValue = ReadValue(HKEY_LOCAL_MACHINE, regPath, L"Directory");
  sources.programFiles = ProgramFilesFolder();
  sources.fullName = fullName;
  return sources;
}

std::wstring ProgramFilesFolder() {
  std::wstring folder;
  // The registry fallback is also taken when the shell succeeds but gives an empty folder.
  if (shell::GetSpecialFolder(CSIDL_PROGRAM_FILES, &folder) && !folder.empty()) return folder;
  return ReadValue(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion",
                   L"ProgramFilesDir", kMaxProgramFilesChars);
}

std::wstring SuggestInstallFolder(const InstallFolderSources& sources) {
  for (const std::wstring& folder : sources.registered)
    if (folder.size() >= kShortestFolder) return folder;
  if (sources.folderValue.size() >= kShortestFolder) return sources.folderValue;
  if (sources.programFiles.empty()) return std::wstring();
  // For example, C:\Program Files and "Game" give C:\Program Files\Game.
  return sources.programFiles + L"\\" + sources.fullName;
}

std::wstring VirtualStorePath(const std::wstring& localAppData, const std::wstring& installFolder) {
  // A bare root such as "C:\" is rejected.
  if (localAppData.size() <= 3) return std::wstring();
  const size_t colon = installFolder.find(L':');
  if (colon == std::wstring::npos) return std::wstring();
  // The character after the colon is the drive's backslash.
  const std::wstring relative = installFolder.substr(std::min(colon + 2, installFolder.size()));
  // An empty rest would name the whole store, a ".." a folder outside it.
  if (relative.empty() || ClimbsOut(relative)) return std::wstring();
  // With localAppData L and installFolder "C:\Games\X", the colon is at 1, the rest starts at 3
  // ("Games\X"), and the result is L\VirtualStore\Games\X.
  return localAppData + L"\\VirtualStore\\" + relative;
}

void ClearVirtualStore(const std::wstring& installFolder, core::CLogImplW* log) {
  if (installFolder.size() < kShortestFolder) return;
  if (log) {
    log->WriteBlankLines(1);
    // The header is written without a newline, so the next WriteLine (the path, or an empty
    // string) finishes the same log line.
    log->WriteLine(L"Clear virtual store path", false);
  }
  std::wstring localAppData;
  // The result is ignored. On failure localAppData stays empty and VirtualStorePath gives an empty
  // path.
  shell::GetSpecialFolder(CSIDL_LOCAL_APPDATA, &localAppData);
  const std::wstring path = VirtualStorePath(localAppData, installFolder);
  if (path.empty()) {
    if (log) log->WriteLine(std::wstring());
    return;
  }
  if (log) log->WriteLine(L"  " + path);
  // Existence is checked first so that the log can tell a removed copy from an absent one.
  const bool found = core::FolderExists(path);
  if (found) shell::RemoveFolderTree(path);
  if (log) {
    log->WriteLine(found ? L" .. OK" : L" .. not found");
    log->WriteBlankLines(1);
  }
}

bool CanWriteFolder(const std::wstring& folder) {
  if (!core::FolderExists(folder)) return false;
  const std::wstring test = folder + L"\\" + kTestFileName;
  {
    // CREATE_ALWAYS replaces an existing test file. The braces end the file object before
    // ForceDelete runs on its path.
    core::CFileT<wchar_t> file = core::OpenFile(test, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file.IsOpen()) return false;
  }
  core::ForceDelete(test);
  return true;
}

bool CanWriteRegistry(const std::wstring& keyPath, core::CLogImplW* log) {
  core::CRegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, keyPath)) return true;
  if (log) log->WriteLine(L"Can not write to reg path: " + keyPath);
  return false;
}

}  // namespace logic
