/*
 * Keeps the actions' paths inside the installation: relative paths are checked by their text, then
 * resolved and tested again by prefix; a renamed folder must stay a plain name under the same
 * parent; and the renaming copy's arguments are quoted, refusing any value that would break the
 * quoting.
 */
#include "update/actions/action_paths.h"

#include <windows.h>

#include "core/file.h"
#include "core/text.h"

namespace update {
namespace {

const wchar_t kSeparators[] = L"\\/";
const wchar_t kRefusedInNames[] = L"\\/:*?\"<>|";

}  // namespace

bool IsInsideRelativePath(const std::wstring& relative) {
  if (relative.empty() || relative.find(L':') != std::wstring::npos) return false;
  if (relative.find_first_of(kSeparators) == 0) return false;
  size_t start = 0;
  // Walks each segment between separators; a trailing separator yields one empty segment, so "a\\"
  // passes and "a\\..\\b" fails on its middle segment.
  while (start <= relative.size()) {
    size_t end = relative.find_first_of(kSeparators, start);
    if (end == std::wstring::npos) end = relative.size();
    if (relative.compare(start, end - start, L"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool ResolveInside(const std::wstring& folder, const std::wstring& relative, std::wstring* full) {
  if (!IsInsideRelativePath(relative)) return false;
  std::wstring base = core::FullPath(folder);
  if (base.empty()) return false;
  // With the trailing backslash the prefix test below refuses a sibling like "C:\\Games2" for
  // folder "C:\\Games", and refuses folder itself, whose full path is then shorter than base.
  if (base.back() != L'\\') base += L'\\';
  const std::wstring resolved = core::FullPath(folder + L"\\" + relative);
  if (resolved.size() <= base.size() ||
      !core::SameTextIgnoringCase(resolved.substr(0, base.size()), base))
    return false;
  *full = resolved;
  return true;
}

bool IsPlainFolderName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." &&
         name.find_first_of(kRefusedInNames) == std::wstring::npos;
}

FolderParts SplitInstallFolder(const std::wstring& installFolder) {
  const size_t slash = installFolder.rfind(L'\\');
  if (slash == std::wstring::npos) return {std::wstring(), installFolder};
  return {installFolder.substr(0, slash + 1), installFolder.substr(slash + 1)};
}

std::wstring RenamedInstallFolder(const std::wstring& installFolder, const std::wstring& oldLongName,
                                  const std::wstring& newLongName) {
  const FolderParts parts = SplitInstallFolder(installFolder);
  if (oldLongName.empty()) return std::wstring();
  // Found in the lowercased name so case is ignored: "C:\\Games\\Old Game" with old "old game" and
  // new "New Game" gives "C:\\Games\\New Game".
  const size_t at = core::LowerCase(parts.name).find(core::LowerCase(oldLongName));
  if (at == std::wstring::npos) return std::wstring();
  std::wstring name = parts.name;
  name.replace(at, oldLongName.size(), newLongName);
  // A replacement holding a separator or colon would place the folder under another parent, so it
  // is refused.
  if (!IsPlainFolderName(name)) return std::wstring();
  return parts.parent + name;
}

bool ComposeSetLongNameArguments(const SetLongNameArguments& arguments, std::wstring* text) {
  const std::wstring* const values[] = {&arguments.installFolder, &arguments.newFolder,
                                        &arguments.oldShortName,  &arguments.oldLongName,
                                        &arguments.oldRegPath,    &arguments.oldIconName};
  std::wstring composed = L"/setlongname";
  for (const std::wstring* value : values) {
    // Every value is wrapped in double quotes, so one inside a value would end it early.
    if (value->find(L'"') != std::wstring::npos) return false;
    composed += L" \"" + *value + L"\"";
  }
  *text = composed + L" " + std::to_wstring(arguments.id);
  return true;
}

}  // namespace update
