// The post-update actions of the launcher's configuration (common/ACTIONS),
// run once after every completed update, and the migrations of older
// product identities (common/migrations), checked at start-up: moving and
// deleting files of the installation, and handing the renaming of the whole
// installation to the renaming copy of the launcher. "changes.dat" in the
// installation remembers what was applied and the client version then.
#pragma once

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/config/launcher_config.h"
#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"
#include "logic/rename_copy.h"
#include "update/actions/action_paths.h"
#include "update/actions/action_rules.h"

namespace logic {

class CActions : public IActions {
 public:
  CActions(const LaunchContext& context, IRenameCopyStarter& renameCopy)
      : context_(context), renameCopy_(renameCopy) {}
  CActions(const CActions&) = delete;
  CActions& operator=(const CActions&) = delete;

  // The actions of the configuration for context.installFolder, then the
  // client's version recorded. install: a first installation, which already
  // carries the new names, so SETLONGNAME is only recorded. True when the
  // renaming copy was started and the launcher must exit (the RENAME actions
  // and the version then wait for the launcher in the new folder).
  bool ApplyActions(bool install) override;

  // At start-up of the launcher in launcherFolder: a portable installation
  // takes the preferences of every older identity over; otherwise the first
  // migration whose registry path lists the folder as an installation has
  // its preferences taken over and the folder renamed to longName by the
  // renaming copy. True when that copy was started and the launcher must
  // exit.
  bool CheckMigrations(const std::wstring& launcherFolder, const std::string& shortName,
                       const std::string& longName, const std::vector<core::Migration>& migrations);

 private:
  // True when the renaming copy was started.
  bool ApplySetLongName(const tinyxml2::XMLElement* actions, bool install);
  void ApplyRename(const update::RenameAction& action);
  void PerformRename(const update::RenameAction& action);
  void RecordClientVersion();
  bool StartRenaming(const update::SetLongNameArguments& arguments);
  // The first migration whose installation list holds launcherFolder; null
  // when none does.
  const core::Migration* FindMigration(const std::wstring& launcherFolder,
                                       const std::vector<core::Migration>& migrations) const;
  void MovePreferences(const std::wstring& launcherFolder, const core::Migration& migration,
                       const std::wstring& shortName);

  // "changes.dat" of the installation; false (logged) when it cannot be
  // read or written.
  bool ReadRecord(update::ChangesRecord* record);
  bool WriteRecord(const update::ChangesRecord& record);
  void RecordAction(int32_t id);
  void Log(const std::wstring& text) const { context_.Log(text); }

  const LaunchContext& context_;
  IRenameCopyStarter& renameCopy_;
};

}  // namespace logic
