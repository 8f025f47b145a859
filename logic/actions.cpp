/*
 * Carries out the configuration's post-update actions for one installation folder, and keeps
 * "changes.dat" in that folder as the record of them. ApplyActions handles the SETLONGNAME action
 * first. Only when that action does not start the renaming copy does it go on to the RENAME
 * actions and then record the client's version. Every action reads the record again before it runs
 * and records its id afterwards, so each check sees what the earlier actions wrote. All paths are
 * resolved inside context_.installFolder, and the renaming of the whole folder is passed to the
 * renaming copy through IRenameCopyStarter.
 */
#include "logic/actions.h"

#include <windows.h>

#include "core/config/config_query.h"
#include "core/executable_version.h"
#include "core/file.h"
#include "core/text.h"
#include "shell/folder_tree.h"

namespace logic {
namespace {

// Shorter folders ("C:\" and less) are never installations.
const size_t kShortestInstallFolder = 4;

// A trailing backslash marks a folder. For example, "bin\\" is a folder and "bin\\a.dll" is a
// file.
bool IsFolderName(const std::wstring& name) { return !name.empty() && name.back() == L'\\'; }

std::wstring Quoted(const std::wstring& text) { return L"'" + text + L"'"; }

}  // namespace

// Returns true only when the renaming copy was started. In that case no RENAME action runs and no
// version is recorded.
bool CActions::ApplyActions(bool install) {
  Log(L"Apply actions (sed.exe)");
  const tinyxml2::XMLElement* actions = core::QueryElement(context_.config.Root(), "common/ACTIONS");
  // A folder such as "C:\\" has 3 characters, so it is below the minimum of 4 and nothing is
  // applied.
  if (!actions || context_.installFolder.size() < kShortestInstallFolder) return false;
  if (ApplySetLongName(actions, install)) {
    Log(L"ApplyActions() - need exit");
    return true;
  }
  for (const update::RenameAction& action : update::ReadRenameActions(actions)) ApplyRename(action);
  RecordClientVersion();
  return false;
}

bool CActions::ApplySetLongName(const tinyxml2::XMLElement* actions, bool install) {
  update::SetLongNameAction action;
  update::ChangesRecord record;
  // Returns false without recording anything when the action is absent or the record cannot be
  // read.
  if (!update::ReadSetLongNameAction(actions, &action) || !ReadRecord(&record)) return false;
  // A fresh installation already has the new names, so the action is only marked as done and the
  // RENAME actions still run.
  if (install) {
    RecordAction(action.key.id);
    return false;
  }
  if (!update::ActionApplies(action.key, record)) return false;
  const std::wstring& folder = context_.installFolder;
  const update::FolderParts parts = update::SplitInstallFolder(folder);
  // A portable (guest) run renames its folder only when the action allows portables and the
  // folder's name matches oldLongName, ignoring case. In every other case the action is recorded
  // and the folder keeps its name.
  if (context_.runMode.guest &&
      !(action.applyToPortable && core::SameTextIgnoringCase(parts.name, action.oldLongName))) {
    Log(L"SETLONGNAME: the portable installation keeps its folder " + Quoted(folder));
    RecordAction(action.key.id);
    return false;
  }
  const std::wstring newFolder =
      update::RenamedInstallFolder(folder, action.oldLongName, action.newLongName);
  // An empty result means no new folder could be derived. Nothing is recorded then.
  if (newFolder.empty()) return false;
  if (!update::IsPlainFolderName(update::SplitInstallFolder(newFolder).name)) {
    Log(L"SETLONGNAME refused: " + Quoted(action.newLongName) + L" is not a folder name");
    return false;
  }
  return StartRenaming({folder, newFolder, action.oldShortName, action.oldLongName,
                        action.oldRegPath, action.oldIconName, action.key.id});
}

void CActions::ApplyRename(const update::RenameAction& action) {
  update::ChangesRecord record;
  // Skipped without being recorded: an unnamed action, an unreadable record, or an action the
  // record rules out.
  if (action.name.empty() || !ReadRecord(&record) || !update::ActionApplies(action.key, record))
    return;
  PerformRename(action);
  RecordAction(action.key.id);
}

// Failures of the single file operations are not reported: the action
// counts as applied all the same.
void CActions::PerformRename(const update::RenameAction& action) {
  const std::wstring& folder = context_.installFolder;
  std::wstring source, target;
  // An empty toName means delete, so only a non-empty target has to resolve inside the
  // installation folder.
  if (!update::ResolveInside(folder, action.name, &source) ||
      (!action.toName.empty() && !update::ResolveInside(folder, action.toName, &target))) {
    Log(L"RENAME " + Quoted(action.name) + L" to " + Quoted(action.toName) +
        L" refused: not a path inside the installation folder");
    return;
  }
  if (IsFolderName(action.name)) {
    // Moving a folder is not supported; only its removal is.
    if (!action.toName.empty()) return;
    Log(L"RENAME: delete folder " + source);
    shell::RemoveFolderTree(source);
  } else if (action.toName.empty()) {
    Log(L"RENAME: delete file " + source);
    core::ForceDelete(source);
  } else if (!core::SameTextIgnoringCase(source, target)) {
    Log(L"RENAME: move file " + source + L" to " + target);
    core::MoveByCopy(source, target);
  }
}

void CActions::RecordClientVersion() {
  update::ChangesRecord record;
  if (!ReadRecord(&record)) return;
  // clientProcess is UTF-8 in the configuration and is joined to the installation folder with a
  // backslash.
  const std::wstring client =
      context_.installFolder + L"\\" + core::Utf8ToWide(context_.config.clientProcess);
  // When the client is missing, the record is not rewritten at all.
  if (!core::FileExists(client)) return;
  // A client without a version resource records none (all parts 0).
  core::FileVersionParts version = {0, 0, 0, 0};
  // The result is ignored, so on failure the zeros above are what gets recorded.
  core::FileVersion(client, &version);
  update::SetRecordedVersion(version, &record);
  WriteRecord(record);
}

bool CActions::StartRenaming(const update::SetLongNameArguments& arguments) {
  std::wstring text;
  // The composed command line cannot carry a name that contains a double quote. Such a name
  // refuses the renaming before any copy is started.
  if (!update::ComposeSetLongNameArguments(arguments, &text)) {
    Log(L"Renaming refused: a name holds a double quote");
    return false;
  }
  return renameCopy_.StartRenameCopy(text);
}

bool CActions::ReadRecord(update::ChangesRecord* record) {
  if (update::ReadChangesFile(context_.installFolder, record)) return true;
  // GetLastError is read right after the failing call, before anything else can change it.
  Log(L"Unable to read changes.dat, error " + std::to_wstring(::GetLastError()));
  return false;
}

bool CActions::WriteRecord(const update::ChangesRecord& record) {
  if (update::WriteChangesFile(context_.installFolder, record)) return true;
  Log(L"Unable to write changes.dat, error " + std::to_wstring(::GetLastError()));
  return false;
}

// A failure to record is only logged. The caller goes on as though the action had been recorded.
void CActions::RecordAction(int32_t id) {
  if (!update::RecordAction(context_.installFolder, id))
    Log(L"Unable to record action " + std::to_wstring(id) + L" in changes.dat, error " +
        std::to_wstring(::GetLastError()));
}

}  // namespace logic
