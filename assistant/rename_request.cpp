/*
 * Parses the launcher's rename arguments and supplies the checks that a move uses. CutFolder and
 * IsSiblingFolder compare text only; HoldsOnlyInstallationLeftovers lists the folder and matches
 * each name against fixed file and folder lists.
 */
#include "assistant/rename_request.h"

#include <windows.h>

#include "shell/folder_tree.h"
#include "shell/special_folders.h"
#include "core/text.h"

namespace assistant {

namespace {

const size_t kRenameValues = 5;

// Files a launcher writes into its installation, and folders whose whole
// content is the launcher's (logs, part files of an interrupted download).
const wchar_t* const kLeftoverFiles[] = {L"Launcher.exe", L"Launcher.tmp.exe", L"CUD.dat"};
const wchar_t* const kLeftoverFolders[] = {L"logs", L"tmp"};
const wchar_t kLogExtension[] = L".log";

bool NamedIn(const std::wstring& name, const wchar_t* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (core::SameTextIgnoringCase(name, names[i])) return true;
  return false;
}

bool IsLogFile(const std::wstring& name) {
  // The array's size minus its terminator: 5 - 1 = 4.
  const size_t length = sizeof kLogExtension / sizeof kLogExtension[0] - 1;
  // Example: "game.LOG" matches, while a file named just ".log" does not, since the name must be
  // longer than the extension.
  return name.size() > length &&
         core::SameTextIgnoringCase(name.substr(name.size() - length), kLogExtension);
}

bool IsLeftover(const WIN32_FIND_DATAW& entry) {
  const std::wstring name = entry.cFileName;
  // Folders and files use separate lists, so a folder named "Launcher.exe" is not a leftover.
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return NamedIn(name, kLeftoverFolders, sizeof kLeftoverFolders / sizeof kLeftoverFolders[0]);
  return NamedIn(name, kLeftoverFiles, sizeof kLeftoverFiles / sizeof kLeftoverFiles[0]) ||
         IsLogFile(name);
}

}  // namespace

RenameRequest ParseRenameArguments(const std::wstring& arguments) {
  const std::vector<std::wstring> v = core::QuotedValues(arguments, kRenameValues);
  return {v[0], v[1], v[2], v[3], v[4]};
}

std::wstring CutFolder(const std::wstring& source) {
  // Example: "C:\Games\Old" gives "C:\Games\".
  const size_t backslash = source.rfind(L'\\');
  return backslash == std::wstring::npos ? std::wstring() : source.substr(0, backslash + 1);
}

bool IsSiblingFolder(const std::wstring& cutFolder, const std::wstring& destination) {
  // The destination must be strictly longer than the cut, so a name follows it. Example: cut
  // "C:\Games\" and "C:\games\New" leave "New".
  if (cutFolder.empty() || destination.size() <= cutFolder.size() ||
      !core::SameTextIgnoringCase(destination.substr(0, cutFolder.size()), cutFolder))
    return false;
  const std::wstring name = destination.substr(cutFolder.size());
  // The system drops trailing dots and blanks: "..." would name the parent.
  return shell::IsPlainName(name) && name.back() != L'.' && name.back() != L' ';
}

bool HoldsOnlyInstallationLeftovers(const std::wstring& folder) {
  bool onlyLeftovers = true;
  const bool listed = shell::ForEachEntry(folder + L"\\*", [&](const WIN32_FIND_DATAW& entry) {
    // Each entry overwrites the flag and returning it stops at the first non-leftover; an empty
    // folder never calls this, so the flag stays true. A link fails even when its name matches.
    onlyLeftovers = IsLeftover(entry) && !shell::IsLinkEntry(entry);
    return onlyLeftovers;
  });
  return listed && onlyLeftovers;
}

}  // namespace assistant
