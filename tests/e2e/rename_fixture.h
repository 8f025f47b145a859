// Post-update actions and renamings end to end: branded launchers whose
// configuration carries actions or older identities of the product,
// installations in a folder that shortcuts can point into (registered, when
// standard, as an older release did it), the renaming copy and its real
// assistant started from the test's own temporary folder, and the removal
// afterwards of everything of both identities from the prefix.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/executable_version.h"
#include "e2e/install_fixture.h"
#include "support/temp_folder.h"
#include "update/actions/changes_file.h"

namespace e2e {

// The product's older identity.
extern const wchar_t kOldFullName[];
extern const wchar_t kOldShortName[];
extern const wchar_t kOldRegPath[];
extern const wchar_t kOldIconName[];

// The file version of the stand-in client of these releases.
extern const core::FileVersionParts kClientVersion;

// How an installation of a test is registered.
enum class Registration {
  kPortable,         // guest.dat, no registry
  kOldRegistryPath,  // an older release's: its registry path and names
  kSameRegistryPath  // the product's registry path under the older full name
};

class RenameTest : public InstallTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ClientFiles with a stand-in client that carries kClientVersion.
  std::vector<test::TreeFile> VersionedClient();
  // The release of client (its modification "r1") whose manifest keeps
  // the player's files these tests use: "marker.txt", "a.txt" and the
  // folders "new", "old" and the preferences' "Talvex" and "TalvexOld".
  void BuildReleaseKeepingPlayerFiles(const std::vector<test::TreeFile>& client);
  // A branded launcher whose configuration's common element ends with
  // common; the test fails when it cannot be made.
  std::wstring LauncherWith(const std::string& common);
  // install_ := folder, holding the launcher, the client's files and the
  // served release's manifest as the one applied; registered as given. The
  // release must be built.
  void InstallAt(const std::wstring& folder, const std::wstring& launcher,
                 const std::vector<test::TreeFile>& client, Registration registration);
  // The shortcuts an older release made for install_ (none for a portable
  // one, whose shortcuts the test makes itself).
  void MakeOldShortcuts(Registration registration);

  // "changes.dat" of folder: := record (an empty record deletes it), and
  // as it is.
  void SetRecord(const std::wstring& folder, const update::ChangesRecord& record);
  static update::ChangesRecord Record(const std::wstring& folder);

  // The renaming copies running from the temporary folder.
  std::vector<DWORD> RenamingCopies() const;
  // Waits until the launcher of folder has started the client there and
  // ended (which it does once the client's window is up); false after the
  // guard.
  bool WaitForClientStartedFrom(const std::wstring& folder) const;
  // Waits until no program runs from the test's folders any more (the
  // client must be closed); the paths of those still running after the
  // guard.
  std::vector<std::string> ProgramsLeftRunning() const;
  // The renaming copy's message box: its lines once it shows, then its OK
  // clicked and the copy's end waited for. Empty when no box showed.
  std::vector<std::wstring> AnswerRenamingBox();
  // Every log of the test's folders (installations, temporary folder).
  std::string AllLogs() const { return LogsIn(games_.Path()); }

  // The uninstall entries whose InstallLocation names folder (compared
  // without regard to case), by key name.
  static std::vector<std::wstring> EntriesFor(const std::wstring& folder);
  // The slot list value of regPath for slot; empty when missing.
  static std::wstring SlotValue(const std::wstring& regPath, int slot);
  // The shortcut's target, empty when it does not exist.
  static std::wstring ShortcutTarget(const std::wstring& path);

  test::TempFolder games_{true};  // installations; shortcuts point into it
  std::wstring temp_;             // the temporary folder of the test's programs

 private:
  void UseTestTemp() const;
  void RemoveOldIdentity() const;
  void RegisterAsOlderRelease(Registration registration);

  std::wstring savedTemp_[2];
  std::vector<test::TreeFile> versionedClient_;
};

}  // namespace e2e
