// Folders of the update run inside the installation: "tmp" for part files
// and "ext" for the external applications' downloads.
#pragma once

#include <string>

namespace logic {

// Creates folder with every missing parent; true when it exists afterwards.
bool MakeFolderPath(const std::wstring& folder);
// Deletes folder with everything in it (read-only files too). True when it
// is gone afterwards.
bool RemoveFolderWithContent(const std::wstring& folder);

}  // namespace logic
