// What the launcher asks of a renaming (its rename arguments: the new
// folder and the identity the installation leaves), and the checks that
// keep the move inside the installation's parent folder and away from
// folders that hold anything but an installation's leftovers.
#pragma once

#include <string>

namespace assistant {

struct RenameRequest {
  std::wstring destination;  // the installation's new folder
  std::wstring oldShortName, oldLongName, oldRegPath, oldIconName;
};

// The five values in double quotes at the front of arguments ("new folder"
// "old short name" "old full name" "old registry path" "old shortcut
// name"); the id that follows is not read. Values missing from a shorter
// text stay empty.
RenameRequest ParseRenameArguments(const std::wstring& arguments);

// The source up to and including its last backslash; empty when it has
// none.
std::wstring CutFolder(const std::wstring& source);

// Whether destination is a folder of its own beside the source: the cut
// folder (compared without regard to case) followed by a plain name. A
// destination elsewhere, below the source, or climbing out with ".." is
// not one, nor is a name that ends in a dot or a blank.
bool IsSiblingFolder(const std::wstring& cutFolder, const std::wstring& destination);

// Whether folder holds nothing but what a removed installation leaves
// behind: the launcher and its replacement copy, the logs, the client
// update data, the part files' "tmp" and the "logs" folder. An empty
// folder is such a leftover; one that cannot be listed is not.
bool HoldsOnlyInstallationLeftovers(const std::wstring& folder);

}  // namespace assistant
