// The installation folder chosen in the system's folder dialog, shown on
// the virtual display and driven as a person would: a second thread finds
// the dialog, clicks the tree and the edit line, types and presses OK or
// Esc while the flow waits in the modal dialog. Real folders of a
// temporary folder; a fake of the launcher's dialog.
#include "logic/folder_browser.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "logic/install_flow_fixture.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/string_numbers.h"
#include "support/child_process.h"
#include "support/input.h"
#include "support/launcher_run.h"
#include "support/temp_folder.h"

namespace logic {
namespace {

const wchar_t kGameName[] = L"Browse Test Game";
// Limits of the person's waits for the dialog, not speeds.
const DWORD kDialogLimitMs = 30000;
const DWORD kTextLimitMs = 15000;

std::wstring WindowText(HWND window) {
  wchar_t text[MAX_PATH * 2] = {};
  ::GetWindowTextW(window, text, MAX_PATH * 2);
  return text;
}

std::wstring WithForwardSlashes(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return path;
}

// Polls until done() or the limit; false (and a line) when the limit passed.
bool WaitFor(const std::function<bool()>& done, DWORD limitMs, const char* what) {
  if (test::WaitUntil(done, limitMs)) return true;
  printf("folder dialog: gave up waiting for %s after %lu ms\n", what, limitMs);
  return false;
}

// The folder dialog of this process, once it shows its edit line.
HWND FindBrowseDialog() {
  HWND found = nullptr;
  WaitFor([&found] {
    for (HWND dialog : test::ProcessDialogs(::GetCurrentProcessId(), true))
      if (::FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr) &&
          ::FindWindowExW(dialog, nullptr, WC_EDITW, nullptr))
        found = dialog;
    return found != nullptr;
  }, kDialogLimitMs, "the folder dialog");
  return found;
}

POINT CentreOnScreen(HWND window, RECT rect) {
  POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ::ClientToScreen(window, &centre);
  return centre;
}

void ClickWindow(HWND window) {
  RECT rect = {};
  ::GetClientRect(window, &rect);
  test::ClickAt(CentreOnScreen(window, rect));
}

// The person at the dialog: what they did and saw, checked by the test's
// thread once the dialog has closed.
class Person {
 public:
  explicit Person(std::function<void(Person&)> actions)
      : thread_([this, actions] { Run(actions); }) {}
  ~Person() {
    if (thread_.joinable()) thread_.join();
  }
  void Join() { thread_.join(); }

  HWND Tree() const { return ::FindWindowExW(dialog_, nullptr, WC_TREEVIEWW, nullptr); }
  HWND Edit() const { return ::FindWindowExW(dialog_, nullptr, WC_EDITW, nullptr); }

  // Clicks the selected folder of the tree: the tree has the keys.
  void ClickSelectedFolder() {
    HWND tree = Tree();
    RECT rect = {};
    HTREEITEM selected = TreeView_GetSelection(tree);
    // The message takes the item in the rectangle's place.
    memcpy(&rect, &selected, sizeof(selected));
    ::SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    test::ClickAt(CentreOnScreen(tree, rect));
  }
  // Clicks into the edit line and deletes its text (Ctrl+A does not
  // select all in an edit line).
  void ClearEdit() {
    ClickWindow(Edit());
    test::PressKey(VK_END);
    const size_t length = WindowText(Edit()).size();
    for (size_t i = 0; i < length; ++i) test::PressKey(VK_BACK);
  }
  void ClickOk() { ClickWindow(::GetDlgItem(dialog_, IDOK)); }
  // The edit line's text once it is expected (it stays as it is when the
  // limit passes, for the test to report).
  std::wstring EditTextOnce(const std::wstring& expected) {
    WaitFor([&] { return WindowText(Edit()) == expected; }, kTextLimitMs, "the edit line");
    return WindowText(Edit());
  }

  bool found = false;
  std::wstring editAtStart;
  std::wstring editShown;

 private:
  void Run(const std::function<void(Person&)>& actions) {
    dialog_ = FindBrowseDialog();
    found = dialog_ != nullptr;
    if (!found) return;
    WaitFor([this] { return TreeView_GetSelection(Tree()) != nullptr; }, kTextLimitMs,
            "the selected folder");
    editAtStart = WindowText(Edit());
    actions(*this);
  }

  HWND dialog_ = nullptr;
  std::thread thread_;
};

// A folder of the test's own directly on drive C: of the prefix, removed
// with everything in it. Not in the temporary folder: Wine's folder tree
// finds a folder by comparing the items of its path, times included, and
// the temporary folder changes while Wine's own processes start, so a
// folder below it was at times not found and not selected.
class DriveFolder {
 public:
  DriveFolder()
      : path_(L"C:\\folder dialog test \u00e9\u00df " +
              std::to_wstring(::GetCurrentProcessId())) {
    test::RemoveTree(path_);
    test::MakeFolder(path_);
  }
  ~DriveFolder() { test::RemoveTree(path_); }
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;

  const std::wstring& Path() const { return path_; }
  std::wstring operator/(const std::wstring& child) const { return path_ + L"\\" + child; }

 private:
  std::wstring path_;
};

class FolderBrowserTest : public InstallFlowFixture {
 protected:
  FolderBrowserTest() {
    context_.config.fullNameWide = kGameName;
    view_.Offer({skin::kCtlFolder, skin::kCtlSingleInstallTextFolder});
    test::MakeFolder(root_ / L"Games");
  }

  // The flow keeps this folder: nothing chosen, no box.
  void ExpectFolderKept(const std::wstring& folder) {
    EXPECT_EQ(folder, context_.installFolder);
    EXPECT_EQ(L"", view_.ControlText(skin::kCtlFolder));
    EXPECT_EQ(L"", view_.ControlText(skin::kCtlSingleInstallTextFolder));
  }

  DriveFolder root_;
};

// The folder does not exist yet: the dialog starts in the nearest folder
// that does. Selecting a folder below it offers the default folder name
// there; OK makes that the installation folder, shown on the page.
TEST_F(FolderBrowserTest, ChosenFolderIsShownWithTheDefaultFolderNameAppended) {
  context_.installFolder = root_ / L"Not yet\\Deeper";
  const std::wstring expected = root_ / L"Games\\" + kGameName;
  Person person([&expected](Person& p) {
    p.ClickSelectedFolder();
    test::PressKey(VK_RIGHT);  // open the folder
    test::PressKey(VK_DOWN);   // its only folder, "Games"
    p.editShown = p.EditTextOnce(expected);
    test::PressKey(VK_RETURN);
  });
  flow_.BrowseInstallFolder();
  person.Join();

  ASSERT_TRUE(person.found);
  EXPECT_EQ(root_.Path(), person.editAtStart);
  EXPECT_EQ(expected, person.editShown);
  EXPECT_EQ(expected, context_.installFolder);
  EXPECT_EQ(expected, view_.ControlText(skin::kCtlFolder));
  EXPECT_TRUE(view_.boxes.empty());
}

// Typed with quotes, forward and doubled slashes and a trailing backslash,
// the folder comes back as a plain path, shown in the single page's text.
TEST_F(FolderBrowserTest, TypedPathComesBackNormalised) {
  context_.config.theme.singlePageMode = true;
  context_.installFolder = root_ / L"Games";
  const std::wstring typed =
      L"\"" + WithForwardSlashes(root_.Path()) + L"//Typed Game/\"\\";
  Person person([&typed](Person& p) {
    p.ClearEdit();
    test::TypeText(typed);
    p.editShown = p.EditTextOnce(typed);
    p.ClickOk();
  });
  flow_.BrowseInstallFolder();
  person.Join();

  ASSERT_TRUE(person.found);
  EXPECT_EQ(root_ / L"Games", person.editAtStart);
  EXPECT_EQ(typed, person.editShown);
  EXPECT_EQ(root_ / L"Typed Game", context_.installFolder);
  EXPECT_EQ(root_ / L"Typed Game", view_.ControlText(skin::kCtlSingleInstallTextFolder));
  EXPECT_EQ(L"", view_.ControlText(skin::kCtlFolder));
}

// Another folder selected, then Esc: nothing changes.
TEST_F(FolderBrowserTest, CancelChangesNothing) {
  context_.installFolder = root_.Path();
  const std::wstring offered = root_ / L"Games\\" + kGameName;
  Person person([&offered](Person& p) {
    p.ClickSelectedFolder();
    test::PressKey(VK_RIGHT);
    test::PressKey(VK_DOWN);
    p.editShown = p.EditTextOnce(offered);
    test::PressKey(VK_ESCAPE);
  });
  flow_.BrowseInstallFolder();
  person.Join();

  ASSERT_TRUE(person.found);
  EXPECT_EQ(offered, person.editShown);
  ExpectFolderKept(root_.Path());
  EXPECT_TRUE(view_.boxes.empty());
}

// An edit line left empty (or with quotes only) is no folder: the box says
// the folder cannot be made, and the folder stays.
TEST_F(FolderBrowserTest, EmptyTypedPathShowsTheBoxAndKeepsTheFolder) {
  context_.installFolder = root_ / L"Games";
  Person person([](Person& p) {
    p.ClearEdit();
    test::TypeText(L"\"\"");
    p.editShown = p.EditTextOnce(L"\"\"");
    test::PressKey(VK_RETURN);
  });
  flow_.BrowseInstallFolder();
  person.Join();

  ASSERT_TRUE(person.found);
  EXPECT_EQ(L"\"\"", person.editShown);
  ExpectFolderKept(root_ / L"Games");
  ASSERT_EQ(1u, view_.boxes.size());
  EXPECT_EQ(skin::kStrUnableCreateDestDir, view_.boxes[0].stringId);
  EXPECT_EQ(kBoxBack, view_.boxes[0].kind);
}

// The folder the dialog starts in, from the installation folder as the
// player last typed it.
TEST(InitialBrowseFolder, NearestExistingFolderOfTheCleanedPath) {
  test::TempFolder root;
  test::MakeFolder(root / L"Games");
  const std::wstring games = root / L"Games";
  const struct {
    std::wstring folder;
    std::wstring initial;
  } cases[] = {
      {games, games},
      {games + L"\\", games + L"\\"},  // an existing folder is taken as it is
      {root / L"Games\\Not yet\\Deeper", games},
      {L"\"" + WithForwardSlashes(games) + L"//Not yet/\"", games},
      {root / L"Not yet", root.Path()},
      {L"C:\\Not yet ever\\Deeper", L"C:\\"},
      {L"Q-no-drive", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.initial, InitialBrowseFolder(c.folder)) << c.folder;
}

TEST(SuggestedFolderText, DefaultNameFollowsAnyOtherFolder) {
  const struct {
    const wchar_t* selected;
    const wchar_t* initial;
    const wchar_t* name;
    const wchar_t* shown;
  } cases[] = {
      {L"C:\\Games", L"C:\\Other", L"Game", L"C:\\Games\\Game"},
      {L"C:\\Games\\", L"C:\\Other", L"Game", L"C:\\Games\\Game"},
      {L"C:\\Games", L"c:\\GAMES", L"Game", L"C:\\Games"},  // the folder it started in
      {L"C:\\Games\\", L"C:\\Games", L"Game", L"C:\\Games"},
      {L"C:\\", L"C:\\", L"Game", L"C:\\Game"},
      {L"C:\\Games", L"C:\\Other", L"", L"C:\\Games"},
      {L"", L"C:\\Other", L"Game", L""},  // no file-system folder
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.shown, SuggestedFolderText(c.selected, c.initial, c.name)) << c.selected;
}

}  // namespace
}  // namespace logic
