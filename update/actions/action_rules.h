// The post-update actions of the launcher's configuration (children of
// common/ACTIONS): what each says, and whether it applies to an
// installation by the client version and the ids its "changes.dat" records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "update/actions/changes_file.h"

namespace update {

// What decides whether an action applies: its id (0: never recorded) and
// the lowest and highest recorded client version it is meant for
// (dot-separated, up to four numbers; empty: no bound).
struct ActionKey {
  int32_t id = 0;
  std::string verStart, verEnd;
};

// RENAME: moves or deletes a file, or deletes a folder, inside the
// installation. name and toName are relative to the installation folder; a
// trailing backslash marks a folder; an empty toName deletes.
struct RenameAction {
  ActionKey key;
  std::wstring name, toName;
};

// SETLONGNAME: the installation takes on a new full name (its folder's
// name) and short name; the renaming copy of the launcher moves it.
struct SetLongNameAction {
  ActionKey key;
  std::wstring oldLongName, newLongName, oldShortName, newShortName;
  std::wstring oldIconName, oldRegPath;
  bool applyToPortable = true;
};

// The four parts of a bound: the decimal value of the text between dots,
// 0 for a missing or empty part.
std::array<int32_t, 4> ParseVersionBound(const std::string& bound);

// Whether the action applies to an installation whose "changes.dat" holds
// record: within its bounds (not tested while no version is recorded, the
// first three version values being 0), and its non-zero id not yet there.
bool ActionApplies(const ActionKey& key, const ChangesRecord& record);

// The RENAME children of actions (the common/ACTIONS element), in document
// order, as written (an empty name included: it is skipped when applied).
std::vector<RenameAction> ReadRenameActions(const tinyxml2::XMLElement* actions);
// The first SETLONGNAME child of actions. False when there is none, when it
// lacks one of the four names, or lacks oldregpath while the short names
// differ.
bool ReadSetLongNameAction(const tinyxml2::XMLElement* actions, SetLongNameAction* action);

}  // namespace update
