// Counting and emptying an installation folder tree item by item, with
// progress and cancelling between items. The launcher file at the top
// stays (the running launcher may still need it) and links are removed,
// never followed.
#pragma once

#include <string>

#include "shell/work_progress.h"

namespace shell {

// Every file, folder and link below folder counts one (links are not
// entered). Stops early when the work is cancelled.
int CountTree(const std::wstring& folder, IWorkProgress& progress);

// Deletes everything below folder, counting each item on progress: files
// (up to six attempts 100 ms apart), links and emptied subfolders. A file
// named launcherName directly in folder stays but counts. Nothing for paths
// of 3 characters or fewer or when cancelled; stops at the next item once
// cancelled. Returns whether folder could be listed; what cannot be deleted
// stays, with the folders that hold it.
bool DeleteTree(const std::wstring& folder, const std::wstring& launcherName,
                IWorkProgress& progress);

}  // namespace shell
