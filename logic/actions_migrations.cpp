// CActions::CheckMigrations: an installation that still carries an older
// identity of the product takes on the current one at start-up.
#include <windows.h>

#include "core/file.h"
#include "core/run_mode.h"
#include "core/text.h"
#include "logic/actions.h"
#include "logic/install_folder.h"

namespace logic {
namespace {

// The presence of this file in the launcher's folder marks a portable installation.
const wchar_t kGuestFileName[] = L"guest.dat";
// The client's files that belong to the player, below the folder named
// after the short name.
const wchar_t* const kPreferenceFiles[] = {L"preferences\\prefs.cs"};

}  // namespace

bool CActions::CheckMigrations(const std::wstring& launcherFolder, const std::string& shortName,
                               const std::string& longName,
                               const std::vector<core::Migration>& migrations) {
  const std::wstring currentShortName = core::Utf8ToWide(shortName);
  // A portable installation collects the preferences of every older identity but is never renamed,
  // so the result is false.
  if (core::FileExists(launcherFolder + L"\\" + kGuestFileName)) {
    for (const core::Migration& migration : migrations)
      MovePreferences(launcherFolder, migration, currentShortName);
    return false;
  }
  // Only the first matching migration is used, in the order the migrations are given.
  const core::Migration* found = FindMigration(launcherFolder, migrations);
  if (!found) return false;
  Log(L"Migration of the installation " + launcherFolder + L" from " +
      core::Utf8ToWide(found->fullName));
  // The preferences are moved before the new name is checked, so they move even when the renaming
  // is then refused.
  MovePreferences(launcherFolder, *found, currentShortName);
  const std::wstring newName = core::Utf8ToWide(longName);
  if (!update::IsPlainFolderName(newName)) {
    Log(L"Migration refused: '" + newName + L"' is not a folder name");
    return false;
  }
  // The new folder is the parent part from SplitInstallFolder joined directly with longName. The
  // id is 0 because this renaming does not come from a configuration action.
  return StartRenaming({launcherFolder, update::SplitInstallFolder(launcherFolder).parent + newName,
                        core::Utf8ToWide(found->shortName), core::Utf8ToWide(found->fullName),
                        core::Utf8ToWide(found->regPath), core::Utf8ToWide(found->iconName), 0});
}

const core::Migration* CActions::FindMigration(
    const std::wstring& launcherFolder, const std::vector<core::Migration>& migrations) const {
  // Both sides are normalized, so different spellings of the same folder still compare equal.
  // Empty slots are passed over.
  const std::wstring folder = core::NormalizeFolder(launcherFolder);
  for (const core::Migration& migration : migrations) {
    for (const std::wstring& slot : ReadInstallSlots(core::Utf8ToWide(migration.regPath)))
      if (!slot.empty() && core::NormalizeFolder(slot) == folder) return &migration;
  }
  return nullptr;
}

// Names that would lead outside the launcher's folder are passed over.
void CActions::MovePreferences(const std::wstring& launcherFolder, const core::Migration& migration,
                               const std::wstring& shortName) {
  const std::wstring oldShortName = core::Utf8ToWide(migration.shortName);
  for (const wchar_t* file : kPreferenceFiles) {
    std::wstring source, target;
    // A file is skipped when either path would leave the launcher's folder or when the source does
    // not exist. The target is not checked, and a failed move is only logged.
    if (!update::ResolveInside(launcherFolder, oldShortName + L"\\" + file, &source) ||
        !core::PathExists(source) ||
        !update::ResolveInside(launcherFolder, shortName + L"\\" + file, &target))
      continue;
    const bool moved = core::MoveByCopy(source, target);
    Log(L"Move preferences " + source + L" to " + target + (moved ? L" .. OK" : L" .. fail"));
  }
}

}  // namespace logic
