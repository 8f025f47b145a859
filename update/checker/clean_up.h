// Removal of what no longer belongs to a release from the installation
// folder: files not in the table (or changed, unless the download replaces
// them), unless IGNORE entries or the ".log" rule keep them, and folders
// left empty.
#pragma once

#include <atomic>
#include <set>
#include <string>

#include "update/manifest/manifest_types.h"

namespace update {

struct CleanUpRules {
  const FileTable* table = nullptr;  // files of the release, by relative path
  const std::set<std::wstring>* ignorePaths = nullptr;
  const std::set<std::wstring>* ignoreMasks = nullptr;
  // Lower-cased relative paths of changed files that the download brings
  // anew: they stay as they are until their pack replaces them, so an
  // update that stops half way leaves the old file rather than none.
  const std::set<std::wstring>* replaced = nullptr;
  const std::atomic<bool>* stop = nullptr;
};

// Cleans installDir. Entries that are links (reparse points) are left alone,
// so nothing outside the folder is ever removed.
void CleanUpFolder(const std::wstring& installDir, const CleanUpRules& rules);

}  // namespace update
