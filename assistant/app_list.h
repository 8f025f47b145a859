// The shortcuts of additional applications an installation holds, as kept
// in its "applist.dat": records of a name and a path inside the
// installation, as the icon entries of the pipe without their action.
#pragma once

#include <string>
#include <vector>

namespace assistant {

struct AppListRecord {
  std::wstring name;
  std::wstring exec;  // relative to the installation folder
};

const wchar_t kAppListFile[] = L"applist.dat";

// Reads "applist.dat" of installFolder into records. A missing file is an
// empty list; a file whose size is not a whole number of records is deleted
// and read as a failure (false, records empty).
bool ReadAppList(const std::wstring& installFolder, std::vector<AppListRecord>* records);

}  // namespace assistant
