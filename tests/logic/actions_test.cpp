// The post-update actions after an update: which apply by the recorded
// client version and ids, what RENAME does to the installation's files (and
// refuses to do outside it), when SETLONGNAME starts the renaming copy, and
// what "changes.dat" holds afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/executable_version.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/actions_fixture.h"
#include "test_paths.h"

namespace logic {
namespace {

using update::ChangesRecord;

// Builds a RENAME element, with bounds pasted in as raw attributes. For example, Rename(7,
// "marker.txt", "", kRange) gives <RENAME id="7" name="marker.txt" toname="" verStart="1.2"
// verEnd="1.2.5"/>. An empty toname deletes the file, as the cases here rely on.
std::string Rename(int id, const std::string& name, const std::string& toName,
                   const std::string& bounds = "") {
  return "<RENAME id=\"" + std::to_string(id) + "\" name=\"" + name + "\" toname=\"" + toName +
         "\" " + bounds + "/>";
}

TEST_F(ActionsTest, AnActionAppliesByTheRecordedVersionAndItsId) {
  const char kRange[] = "verStart=\"1.2\" verEnd=\"1.2.5\"";
  // The before and after records hold the client's four version parts, followed by the ids of
  // actions already applied.
  const struct {
    const char* what;
    int id;
    const char* bounds;
    ChangesRecord before;  // empty: no "changes.dat"
    bool first, second;    // applied after the first and the second update
    ChangesRecord after;
  } cases[] = {
      {"id 0 applies after every update in range", 0, kRange, {1, 2, 3, 0}, true, true, {1, 2, 3, 0}},
      {"an id applies once and is recorded once", 7, kRange, {1, 2, 3, 0, 5}, true, false,
       {1, 2, 3, 0, 5, 7}},
      {"a recorded id never applies again", 7, kRange, {1, 2, 3, 0, 7}, false, false,
       {1, 2, 3, 0, 7}},
      {"1.2.0.0 is at the lower bound", 8, kRange, {1, 2, 0, 0}, true, false, {1, 2, 0, 0, 8}},
      {"1.2.5.0 is at the upper bound", 8, kRange, {1, 2, 5, 0}, true, false, {1, 2, 5, 0, 8}},
      {"1.2.5.1 is above it", 8, kRange, {1, 2, 5, 1}, false, false, {1, 2, 5, 1}},
      {"1.1.9.9 is below it", 8, kRange, {1, 1, 9, 9}, false, false, {1, 1, 9, 9}},
      {"without changes.dat any range applies", 9, "verStart=\"5.0\" verEnd=\"5.1\"", {}, true,
       false, {0, 0, 0, 0, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadActions(Rename(c.id, "marker.txt", "", c.bounds));
    SetRecord(c.before);
    // Each case applies the actions twice with a fresh marker, so first and second tell whether
    // the action ran on each pass. The second pass sees whatever id the first pass recorded.
    for (bool applies : {c.first, c.second}) {
      Put(L"marker.txt", "m");
      // ApplyActions returns true only when the renaming copy takes over, so it returns false for
      // a plain RENAME.
      EXPECT_FALSE(actions.ApplyActions(false));
      // A missing marker means the RENAME with an empty new name deleted it, so the action
      // applied.
      EXPECT_EQ(applies, !Exists(L"marker.txt"));
    }
    // Take id 7 with the record {1,2,3,0,5}. The first pass deletes the marker and appends 7, and
    // the second pass finds 7 and leaves the marker, which gives {1,2,3,0,5,7}. Id 0 is never
    // appended, so it applies on every pass.
    EXPECT_EQ(c.after, Record());
  }
}

TEST_F(ActionsTest, WithoutChangesFileEveryActionAppliesAndTheClientVersionIsRecorded) {
  // The launcher's own executable stands in as the client so that there is a version resource to
  // record.
  ASSERT_TRUE(::CopyFileW(LAUNCHER_EXE_PATH, In(L"GameClient.exe").c_str(), FALSE));
  core::FileVersionParts version;
  ASSERT_TRUE(core::FileVersion(LAUNCHER_EXE_PATH, &version));
  Put(L"a.txt", "a");
  Put(L"b.txt", "b");
  // With no changes.dat the bounds are ignored, so ids 3 and 4 apply although their ranges could
  // exclude any real version. c.txt does not exist, and id 0 stays unrecorded.
  LoadActions(Rename(3, "a.txt", "", "verEnd=\"0.1\"") + Rename(4, "b.txt", "", "verStart=\"99\"") +
              Rename(0, "c.txt", ""));

  EXPECT_FALSE(actions.ApplyActions(false));
  EXPECT_FALSE(Exists(L"a.txt"));
  EXPECT_FALSE(Exists(L"b.txt"));
  // The client's version parts come first, then ids 3 and 4 in the order the actions are listed.
  EXPECT_EQ(ChangesRecord({version[0], version[1], version[2], version[3], 3, 4}), Record());
  // Position zero means the apply line is the first thing written to the log.
  EXPECT_EQ(0u, log.text_.find(L"Apply actions (sed.exe)\n"));
}

TEST_F(ActionsTest, AClientWithoutVersionRecordsNone) {
  ASSERT_TRUE(::CopyFileW(GAME_CLIENT_EXE_PATH, In(L"GameClient.exe").c_str(), FALSE));
  SetRecord({1, 2, 3, 4, 5});
  LoadActions("");
  EXPECT_FALSE(actions.ApplyActions(false));
  EXPECT_EQ(ChangesRecord({0, 0, 0, 0, 5}), Record());
}

TEST_F(ActionsTest, NoActionsOrNoInstallationFolderChangeNothing) {
  ASSERT_TRUE(::CopyFileW(LAUNCHER_EXE_PATH, In(L"GameClient.exe").c_str(), FALSE));
  // A configuration with no ACTIONS element logs the apply line but writes no changes.dat.
  LoadCommon("");
  EXPECT_FALSE(actions.ApplyActions(false));
  EXPECT_FALSE(Exists(update::kChangesFileName));
  EXPECT_TRUE(log.HasLine(L"Apply actions (sed.exe)"));

  LoadActions(Rename(3, "a.txt", ""));
  // A bare drive is given as the installation folder, and no changes.dat appears in the fixture's
  // folder.
  context.installFolder = L"C:";
  EXPECT_FALSE(actions.ApplyActions(false));
  EXPECT_FALSE(Exists(update::kChangesFileName));
}

TEST_F(ActionsTest, RenameMovesAndDeletesInsideTheInstallation) {
  const struct {
    const char* what;
    const char *name, *toName;
    std::vector<const wchar_t*> present;  // after the action, each with its content
    std::vector<const wchar_t*> gone;
  } cases[] = {
      {"a file into another folder leaves only the new file", "a.txt", "new\\deeper\\b.txt",
       {L"new\\deeper\\b.txt"}, {L"a.txt"}},
      {"a file over a read-only one", "a.txt", "ro.txt", {L"ro.txt"}, {L"a.txt"}},
      {"a file without new name is deleted", "a.txt", "", {}, {L"a.txt"}},
      {"a read-only file without new name is deleted", "ro.txt", "", {}, {L"ro.txt"}},
      {"a folder without new name goes with its content", "old\\", "", {}, {L"old"}},
      {"a folder to another folder stays", "old\\", "new\\", {L"old\\deep\\x.txt"}, {L"new"}},
      {"a folder to a file name stays", "old\\", "new.txt", {L"old\\deep\\x.txt"}, {L"new.txt"}},
      {"a new name differing in case only changes nothing", "a.txt", "A.TXT", {L"a.txt"}, {}},
      {"a missing file changes nothing", "none.txt", "b.txt", {}, {L"b.txt"}},
  };
  // Each case gets a new id, so the record check can only pass through this case's own action.
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(L"a.txt", "moved");
    Put(L"ro.txt", "read-only");
    ::SetFileAttributesW(In(L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Put(L"old\\deep\\x.txt", "moved");
    LoadActions(Rename(++id, c.name, c.toName));

    EXPECT_FALSE(actions.ApplyActions(false));
    // a.txt and old\deep\x.txt both hold "moved", so a present path holds the moved content, or
    // the original where the folder stays or the rename changes nothing.
    for (const wchar_t* path : c.present) EXPECT_EQ("moved", Content(path)) << path;
    for (const wchar_t* path : c.gone) EXPECT_FALSE(Exists(path)) << path;
    // The id is recorded even when the action changed nothing, as with a missing file or a folder
    // that stays.
    EXPECT_TRUE(update::HasActionId(Record(), id));

    ::SetFileAttributesW(In(L"ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    test::RemoveTree(install);
    core::CreateFolders(install);
  }
}

// Names come from the launcher's own configuration, but a mistaken one must
// never reach a file of another program or the installation folder itself.
TEST_F(ActionsTest, RenamesThatLeaveTheInstallationAreRefused) {
  // The outside file and the sibling folder sit in temp beside the installation. The sibling's
  // name begins with the installation folder's name, so a containment check made on the text
  // prefix alone would not keep it out.
  const std::wstring outside = temp / L"outside.txt";
  const std::string outsideUtf8 = core::WideToUtf8(outside);
  const std::string moved = core::WideToUtf8(temp / L"moved.txt");
  const struct {
    const char* what;
    std::string name, toName;
  } cases[] = {
      {"a name that climbs out", "..\\outside.txt", ""},
      {"a name that climbs out after a folder", "sub\\..\\..\\outside.txt", "inside.txt"},
      {"an absolute name", outsideUtf8, ""},
      {"an absolute name with a new name inside", outsideUtf8, "inside.txt"},
      {"a sibling folder", "..\\Talvex Game2\\", ""},
      {"the installation folder itself", ".\\", ""},
      {"a new name that climbs out", "a.txt", "..\\moved.txt"},
      {"an absolute new name", "a.txt", moved},
      {"a drive-relative new name", "a.txt", "C:moved.txt"},
  };
  ASSERT_TRUE(test::WriteFileBytes(outside, "outside"));
  ASSERT_TRUE(core::CreateFolders(temp / L"Talvex Game2"));
  ASSERT_TRUE(test::WriteFileBytes(temp / L"Talvex Game2\\x.txt", "sibling"));
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(L"a.txt", "a");
    // The log is cleared so that the refusal message found belongs to this case alone.
    log.text_.clear();
    LoadActions(Rename(++id, c.name, c.toName));

    EXPECT_FALSE(actions.ApplyActions(false));
    EXPECT_EQ("outside", test::ReadFileBytes(outside));
    EXPECT_EQ("sibling", test::ReadFileBytes(temp / L"Talvex Game2\\x.txt"));
    EXPECT_FALSE(core::PathExists(temp / L"moved.txt"));
    EXPECT_FALSE(Exists(L"inside.txt"));
    EXPECT_EQ("a", Content(L"a.txt"));
    EXPECT_NE(std::wstring::npos, log.text_.find(L"refused: not a path inside the installation folder"));
    // A refused action is still recorded, so it is not retried after every update.
    EXPECT_TRUE(update::HasActionId(Record(), id));  // it can never apply
  }
}

// The new long name and the names the renaming copy gets.
const char kSetLongName[] =
    "<SETLONGNAME id=\"5\" oldlongname=\"Talvex Game\" newlongname=\"%s\" oldshortname=\"Talvex\" "
    "newshortname=\"TalvexO\" oldregpath=\"Software\\Talvex\" oldiconname=\"Play Talvex\" %s/>";

// Formats the template into a 512-byte buffer, where snprintf cuts off anything longer. The
// defaults give newlongname="Talvex Online" and no extra attributes.
std::string SetLongName(const std::string& newLongName = "Talvex Online",
                        const std::string& more = "") {
  char text[512];
  std::snprintf(text, sizeof text, kSetLongName, newLongName.c_str(), more.c_str());
  return text;
}

TEST_F(ActionsTest, TheRenamingCopyTakesOverAndTheOtherActionsWaitForIt) {
  // A recorded version with no ids makes this an update rather than a first installation.
  SetRecord({1, 2, 0, 0});
  Put(L"marker.txt", "m");
  LoadActions(Rename(6, "marker.txt", "") + SetLongName());

  EXPECT_TRUE(actions.ApplyActions(false));
  ASSERT_EQ(1u, renameCopy.started.size());
  // The arguments are /setlongname, the current folder and the new folder (the installation's
  // parent joined with the new long name), then the old short name, long name, registry path and
  // icon name, and the id.
  EXPECT_EQ(L"/setlongname \"" + install + L"\" \"" + temp.Path() +
                L"\\Talvex Online\" \"Talvex\" \"Talvex Game\" \"Software\\Talvex\" "
                L"\"Play Talvex\" 5",
            renameCopy.started[0]);
  // While the copy takes over, the RENAME with id 6 waits and the marker stays.
  EXPECT_TRUE(Exists(L"marker.txt"));
  EXPECT_EQ(ChangesRecord({1, 2, 0, 0}), Record());  // the copy records it when done
  EXPECT_TRUE(log.HasLine(L"ApplyActions() - need exit"));
}

TEST_F(ActionsTest, ARenamingCopyThatDoesNotStartIsTriedAfterTheNextUpdate) {
  SetRecord({1, 2, 0, 0});
  Put(L"marker.txt", "m");
  LoadActions(Rename(6, "marker.txt", "") + SetLongName());
  renameCopy.starts = false;

  // When the copy fails to start, ApplyActions returns false and runs the other actions. id 6 is
  // recorded but 5 is not, so SETLONGNAME is tried again on the next pass.
  EXPECT_FALSE(actions.ApplyActions(false));
  EXPECT_FALSE(Exists(L"marker.txt"));
  EXPECT_EQ(ChangesRecord({1, 2, 0, 0, 6}), Record());
  EXPECT_FALSE(log.HasLine(L"ApplyActions() - need exit"));
  renameCopy.starts = true;
  // On the second pass id 6 is skipped and SETLONGNAME starts, so two starts have now been
  // recorded.
  EXPECT_TRUE(actions.ApplyActions(false));
  EXPECT_EQ(2u, renameCopy.started.size());
}

// guest marks a portable installation. A portable folder is matched to the old long name without
// regard to case ("talvex game" starts the copy). An installed folder named otherwise, and a
// refused new name, neither start the copy nor record id 5.
TEST_F(ActionsTest, WhenTheRenamingCopyStarts) {
  const struct {
    const char* what;
    bool install, guest;
    const wchar_t* folder;
    std::string action;
    ChangesRecord before;
    bool started, recorded;
  } cases[] = {
      {"an update renames", false, false, L"Talvex Game", SetLongName(), {1, 0, 0, 0}, true, false},
      {"a first installation only records it", true, false, L"Talvex Game", SetLongName(), {},
       false, true},
      {"an installation already renamed", false, false, L"Talvex Game", SetLongName(),
       {1, 0, 0, 0, 5}, false, true},
      {"a folder named otherwise is left", false, false, L"Games", SetLongName(), {1, 0, 0, 0},
       false, false},
      {"a portable folder named exactly after the old name", false, true, L"talvex game",
       SetLongName(), {1, 0, 0, 0}, true, false},
      {"a portable folder not named exactly after it keeps its name", false, true,
       L"My Talvex Game", SetLongName(), {1, 0, 0, 0}, false, true},
      {"a portable installation the action leaves out", false, true, L"Talvex Game",
       SetLongName("Talvex Online", "apply_to_portable=\"false\""), {1, 0, 0, 0}, false, true},
      {"a new name that climbs out is refused", false, false, L"Talvex Game",
       SetLongName("..\\..\\Windows"), {1, 0, 0, 0}, false, false},
      {"an absolute new name is refused", false, false, L"Talvex Game", SetLongName("C:\\Windows"),
       {1, 0, 0, 0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    renameCopy.started.clear();
    // The folder is made before SetRecord, because "changes.dat" lives inside the installation
    // folder.
    UseInstallFolder(c.folder);
    SetRecord(c.before);
    context.runMode.guest = c.guest;
    LoadActions(c.action);

    EXPECT_EQ(c.started, actions.ApplyActions(c.install));
    EXPECT_EQ(c.started ? 1u : 0u, renameCopy.started.size());
    EXPECT_EQ(c.recorded, update::HasActionId(Record(), 5));
    // The folder is removed so that the next case, which may use the same folder name in another
    // case, starts with no record.
    test::RemoveTree(install);
  }
}

}  // namespace
}  // namespace logic
