/*
 * Helpers and fixture methods for end-to-end install tests: they start the launcher, find its
 * dialog and controls, drive them with mouse and keyboard input sent through the system's input
 * queue, then check the registry values, shortcuts and files that were left behind. SetUp ends
 * leftover processes and removes every trace of the product before a test, and TearDown asks the
 * dialog to exit, waits, and removes those traces again. Most control lookups go through
 * WaitForControl, which polls VisibleControl until the control shows, the dialog closes or a
 * minute passes. ShownTexts samples window texts on its own thread between Start and Stop, and
 * DescriptionWithExtApps splices extra packs into a description.
 */
#include "e2e/install_fixture.h"

#include <sddl.h>
#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/shell_fixture.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/registry.h"
#include "core/text.h"
#include "skin/form/control_ids.h"
#include "support/input.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "test_paths.h"

namespace e2e {

// The uninstall key for slot 0; ExpectStandardInstallation reads DisplayName, InstallLocation and
// UninstallString from it.
const wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Talvex Online 0";
// Written as the "cmdl" value of every extra app pack that DescriptionWithExtApps builds.
const wchar_t kExtAppArguments[] = L"/from-launcher";

namespace {

// RemoveProduct appends kFullName, a space and a slot number to this prefix, for slots 0 to
// kSlotCount - 1.
const wchar_t kUninstallKeys[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const wchar_t kBrandKey[] = L"Software\\Talvex";
// The well-known SID string of the built-in Users group, compared by KeyGrantsUsers against each
// ACE's SID.
const wchar_t kUsersSid[] = L"S-1-5-32-545";
const int kSlotCount = 10;
const DWORD kPollMs = 50;
// Click waits this long after the move and again after the press and release, so the control has
// handled the pointer's arrival before the button goes down.
const DWORD kInputSettleMs = 200;
// A guard against a hang only, well inside the test's own time limit.
const DWORD kControlWaitMs = 60000;
// Between two readings of the watched windows.
const DWORD kWatchMs = 1;
// The page-number text of the English string table.
const wchar_t kStepNumberStart[] = L"STEP ";
// DescriptionWithExtApps inserts the new packs right after this text; sizeof minus one drops the
// terminating null, so they land just after the '['.
const char kPacksStart[] = "\"packs\": [";
const wchar_t kStandInBrowserRecord[] = L"StandInBrowser.opened.txt";
const char kShortLicence[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LICENSE>Play fair.</LICENSE>\n";

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

// KF_FLAG_CREATE makes the folder if it is missing; on failure the result is empty, and the
// returned path is freed with CoTaskMemFree as the API requires.
std::wstring DownloadsFolder() {
  PWSTR path = nullptr;
  if (FAILED(::SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &path)))
    return {};
  std::wstring result(path);
  ::CoTaskMemFree(path);
  return result;
}

// The result is ignored, since most of these shortcuts do not exist on a given run.
void DeleteFileIn(int csidl, const std::wstring& name) {
  ::DeleteFileW((test::SpecialFolder(csidl) + L"\\" + name).c_str());
}

// x and y are read only together with MOUSEEVENTF_ABSOLUTE, where they are normalised coordinates
// from 0 to 65535.
INPUT MouseInput(DWORD flags, LONG x = 0, LONG y = 0) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.dx = x;
  input.mi.dy = y;
  return input;
}

// A visible window with the control id, among a window's children.
struct ControlSearch {
  int id;
  // Null until FindVisibleControl meets a matching child.
  HWND found;
};

// EnumChildWindows walks every descendant, not only direct children; returning FALSE stops it at
// the first visible match.
BOOL CALLBACK FindVisibleControl(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ControlSearch*>(data);
  if (::GetDlgCtrlID(child) != search->id || !::IsWindowVisible(child)) return TRUE;
  search->found = child;
  return FALSE;
}

// The window's text without a message to its thread, which may be busy.
std::wstring WindowText(HWND window) {
  // A text longer than MAX_PATH - 1 characters comes back cut, and a failed call leaves it empty.
  wchar_t text[MAX_PATH] = {};
  ::GetWindowTextW(window, text, MAX_PATH);
  return text;
}

// A text field keeps its text to itself: it is asked.
std::wstring FieldText(HWND field) {
  wchar_t text[MAX_PATH] = {};
  // With SMTO_BLOCK the call waits up to kControlWaitMs; if it times out, the text stays empty.
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(field, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                        kControlWaitMs, &copied);
  return text;
}

// rfind at position 0 is a prefix test, so the first visible child whose text starts with
// kStepNumberStart is stored through data.
BOOL CALLBACK FindStepNumber(HWND child, LPARAM data) {
  if (!::IsWindowVisible(child) || WindowText(child).rfind(kStepNumberStart, 0) != 0) return TRUE;
  *reinterpret_cast<HWND*>(data) = child;
  return FALSE;
}

// Unlike Click, this neither waits for the window nor brings it to the front; it clicks the centre
// of the window's screen rectangle.
void ClickCentre(HWND window) {
  RECT box = {};
  ::GetWindowRect(window, &box);
  test::ClickAt({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
}

// When made is false, only the absence of the path is checked; otherwise the link must load and
// point at target, ignoring case.
void ExpectShortcut(const std::wstring& path, const std::wstring& target, bool made) {
  if (!made) {
    EXPECT_FALSE(core::PathExists(path)) << Narrow(path);
    return;
  }
  const test::ShortcutContent shortcut = test::ReadShortcut(path);
  EXPECT_TRUE(shortcut.loaded) << Narrow(path);
  EXPECT_TRUE(core::SameTextIgnoringCase(target, shortcut.target)) << Narrow(shortcut.target);
}

}  // namespace

// Two files per app: the program, holding the bytes of the file at STAND_IN_BROWSER_EXE_PATH, and
// a readme holding the app's name.
std::vector<test::TreeFile> ExtAppFiles(const ExtApp& app) {
  return {{app.folder + L"\\" + app.program, test::ReadFileBytes(STAND_IN_BROWSER_EXE_PATH)},
          {app.folder + L"\\readme.txt", app.name}};
}

std::string DescriptionWithExtApps(const std::string& modification,
                                   const std::vector<ExtApp>& apps) {
  std::string packs;
  for (const ExtApp& app : apps) {
    const std::string folder = Narrow(app.folder);
    // A comma follows each pack so the packs already in the list stay valid JSON; the four
    // backslashes become one escaped backslash, so folder "tools" and program "run.exe" give
    // "exec": "tools\\run.exe".
    packs += "{\"file\": \"" + folder + ".pkg\", \"type\": \"ext\", " +
             "\"info\": [{\"lang\": \"en\", \"sel\": " + (app.preselected ? "true" : "false") +
             ", \"name\": \"" + app.name + "\", \"exec\": \"" + folder + "\\\\" +
             Narrow(app.program) + "\", \"cmdl\": \"" + Narrow(kExtAppArguments) +
             "\", \"help\": \"What " + app.name + " does.\"}], \"files\": [\"" + folder + "\"]},";
  }
  std::string description = Description(modification);
  // With no apps, packs is empty and the description comes back unchanged.
  description.insert(description.find(kPacksStart) + sizeof kPacksStart - 1, packs);
  return description;
}

// Start must not be called again before Stop, since assigning to a joinable std::thread calls
// std::terminate; texts_ gets one empty list per window.
void ShownTexts::Start(const std::vector<HWND>& windows) {
  windows_ = windows;
  texts_.assign(windows.size(), {});
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

// stop_ is set before the join, so the loop ends after at most one more pass and one kWatchMs
// sleep.
void ShownTexts::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// A text counts once two readings in a row found it shown: the launcher
// changes a text and hides its window in one go, which the screen never
// shows.
void ShownTexts::Run() {
  // Hidden windows read as empty, so a pass over a hidden window never records anything.
  std::vector<std::wstring> last(windows_.size());
  while (!stop_) {
    for (size_t i = 0; i < windows_.size(); ++i) {
      const std::wstring text =
          ::IsWindowVisible(windows_[i]) ? WindowText(windows_[i]) : std::wstring();
      // A text is added only when it differs from the last one recorded: the readings "A", "A",
      // "", "A", "A" record "A" once.
      if (!text.empty() && text == last[i] && (texts_[i].empty() || texts_[i].back() != text))
        texts_[i].push_back(text);
      last[i] = text;
    }
    ::Sleep(kWatchMs);
  }
}

void InstallTest::SetUp() {
  UpdateRunTest::SetUp();
  // downloads_ has to be set before RemoveProduct, which removes that folder.
  downloads_ = DownloadsFolder() + L"\\Talvex installer test";
  // A launcher (or client) that a test stopped midway left running would
  // hold the files this test makes anew.
  for (const std::wstring& folder :
       {downloads_, test::SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\" + kFullName, PortableParent()})
    test::EndProcessesIn(folder);
  RemoveProduct();
  // The terms page of a multi-page theme shows once the licence is in.
  ASSERT_TRUE(test::WriteFileBytes(root_ / L"serve\\license.txt", kShortLicence));
}

void InstallTest::TearDown() {
  // The exit is posted only while the dialog still exists, and the launcher is waited for before
  // the base TearDown and RemoveProduct, so no running process holds the files they remove.
  if (dialog_ && ::IsWindow(dialog_)) test::PostLauncherExit(dialog_);
  launcher_.Wait(test::kLauncherHangGuardMs);
  UpdateRunTest::TearDown();
  RemoveProduct();
}

// Each deletion's failure is ignored, so this also runs when nothing is installed, as it does in
// SetUp.
void InstallTest::RemoveProduct() {
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kRegPath);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kRegPath) + L"\\Themes").c_str());
  for (int slot = 0; slot < kSlotCount; ++slot)
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kUninstallKeys) + kFullName + L" " +
                                          std::to_wstring(slot)).c_str());
  test::RemoveTree(test::SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\" + kFullName);
  test::RemoveTree(test::SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kFullName);
  test::RemoveTree(test::SpecialFolder(CSIDL_PROGRAMS) + L"\\" + kFullName);
  const std::wstring link = std::wstring(kFullName) + L".lnk";
  const std::wstring uninstallLink = L"Uninstall " + link;
  for (int csidl : {CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS, CSIDL_STARTMENU,
                    CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_STARTMENU}) {
    DeleteFileIn(csidl, link);
    DeleteFileIn(csidl, uninstallLink);
  }
  test::RemoveTree(downloads_);
  test::RemoveTree(PortableParent());
  // The brand's key stays when another product of the brand has keys.
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kBrandKey);
  ::RegDeleteKeyW(HKEY_CURRENT_USER, kBrandKey);
}

// GetTempPathW returns a path that ends in a backslash, so the folder name is appended directly;
// the é makes the path non-ASCII.
std::wstring InstallTest::PortableParent() {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"Talvex portable \u00e9";
}

// RemoveProduct deletes this same Themes key under HKEY_CURRENT_USER.
void InstallTest::ChooseTheme(const std::wstring& name) {
  core::CRegKey themes;
  ASSERT_TRUE(themes.Create(HKEY_CURRENT_USER, std::wstring(kRegPath) + L"\\Themes"));
  ASSERT_TRUE(themes.WriteString(L"Theme", name));
}

// EXPECT rather than ASSERT lets the test go on when the folder cannot be made.
std::wstring InstallTest::LauncherInDownloads() {
  EXPECT_TRUE(test::MakeFolder(downloads_));
  return BrandLauncher(downloads_ + L"\\Launcher.exe");
}

// The launcher runs with folder as its working folder; dialog_ is kept for every later control
// lookup, and false means the process or its dialog never came up.
bool InstallTest::StartIn(const std::wstring& folder) {
  if (!launcher_.Start(folder + L"\\Launcher.exe", L"", folder)) return false;
  dialog_ = launcher_.FindDialog(test::kLauncherHangGuardMs);
  return dialog_ != nullptr;
}

HWND InstallTest::VisibleControl(int id) const {
  ControlSearch search = {id, nullptr};
  ::EnumChildWindows(dialog_, FindVisibleControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND InstallTest::WaitForControl(int id) const {
  HWND control = nullptr;
  const DWORD start = ::GetTickCount();
  // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap; the loop also
  // ends early once the dialog is gone.
  while (::GetTickCount() - start < kControlWaitMs && ::IsWindow(dialog_)) {
    control = VisibleControl(id);
    if (control) return control;
    ::Sleep(kPollMs);
  }
  // After the wait fails, the failure message tells whether the control exists but stayed hidden
  // or has no window at all.
  control = ::GetDlgItem(dialog_, id);
  ADD_FAILURE() << "control " << id << (control ? " stayed hidden" : " has no window")
                << (::IsWindow(dialog_) ? "" : "; the dialog is gone");
  return nullptr;
}

std::wstring InstallTest::ControlText(int id) const {
  HWND control = WaitForControl(id);
  wchar_t text[MAX_PATH] = {};
  // Unlike FieldText this call has no timeout; the text is empty when the control never showed.
  if (control) ::SendMessageW(control, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text));
  return text;
}

// A real click: the pointer moves over the control and the button goes
// down and up through the system's input queue.
void InstallTest::Click(int id) const {
  HWND control = WaitForControl(id);
  ASSERT_TRUE(control);
  ::SetForegroundWindow(dialog_);
  RECT box = {};
  ::GetWindowRect(control, &box);
  // Absolute coordinates are scaled to 0 to 65535, rounding by adding half the divisor: on a
  // 1920-pixel screen width is 1919, and x 960 gives (960 * 65535 + 959) / 1919 = 32785.
  const LONG x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
  const int width = ::GetSystemMetrics(SM_CXSCREEN) - 1;
  const int height = ::GetSystemMetrics(SM_CYSCREEN) - 1;
  INPUT inputs[3] = {MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                                (x * 65535 + width / 2) / width, (y * 65535 + height / 2) / height),
                     MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
  ::SendInput(1, &inputs[0], sizeof(INPUT));
  ::Sleep(kInputSettleMs);
  ::SendInput(2, &inputs[1], sizeof(INPUT));
  ::Sleep(kInputSettleMs);
}

void InstallTest::TypeInto(HWND field, const std::wstring& text) const {
  ASSERT_TRUE(field);
  ::SetForegroundWindow(::GetAncestor(field, GA_ROOT));
  ClickCentre(field);
  test::PressKey(VK_END);
  // One Backspace per character after End clears the old text, counted as FieldText reads it.
  for (size_t i = FieldText(field).size(); i > 0; --i) test::PressKey(VK_BACK);
  test::TypeText(text);
  EXPECT_TRUE(WaitFor([&] { return FieldText(field) == text; })) << Narrow(FieldText(field));
}

// The dialog shows its edit line under the folder tree once the folder it
// starts in is selected; that selection stays, so the typed folder is what
// the launcher takes.
bool InstallTest::ChooseInFolderDialog(const std::wstring& folder) const {
  HWND dialog = nullptr;
  WaitFor([&] {
    // The folder dialog is told apart from the launcher's own windows as a dialog of the
    // launcher's process that has both a tree view and an edit child.
    for (HWND found : test::ProcessDialogs(launcher_.Id(), true))
      if (::FindWindowExW(found, nullptr, WC_TREEVIEWW, nullptr) &&
          ::FindWindowExW(found, nullptr, WC_EDITW, nullptr))
        dialog = found;
    return dialog != nullptr;
  });
  if (!dialog) return false;
  HWND tree = ::FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
  if (!WaitFor([&] { return TreeView_GetSelection(tree) != nullptr; })) return false;
  TypeInto(::FindWindowExW(dialog, nullptr, WC_EDITW, nullptr), folder);
  ClickCentre(::GetDlgItem(dialog, IDOK));
  // Until the dialog is gone, the launcher's window takes no clicks.
  return WaitFor([&] { return !::IsWindow(dialog); });
}

HWND InstallTest::WaitForStepNumber() const {
  HWND found = nullptr;
  WaitFor([&] {
    ::EnumChildWindows(dialog_, FindStepNumber, reinterpret_cast<LPARAM>(&found));
    return found != nullptr;
  });
  return found;
}

// The lowest of the install options lies inside the window once the page
// has its size with the options.
bool InstallTest::WaitForInstallOptions() const {
  // Null or false when the option never shows; otherwise the wait lasts until its rectangle is
  // inside the dialog's.
  HWND option = WaitForControl(skin::kCtlSingleInstallCheckboxIconPrograms);
  return option && WaitFor([&] {
    RECT window = {}, place = {}, both = {};
    ::GetWindowRect(dialog_, &window);
    ::GetWindowRect(option, &place);
    // The intersection equals the option's rectangle only when the option lies wholly inside the
    // window; a part outside makes it smaller.
    return ::IntersectRect(&both, &window, &place) && ::EqualRect(&both, &place);
  });
}

// When the thread is unknown or the call fails, a zeroed structure with only cbSize set comes
// back, so hwndFocus is null.
GUITHREADINFO InstallTest::LauncherInput() const {
  GUITHREADINFO input = {};
  input.cbSize = sizeof(input);
  const DWORD thread = ::GetWindowThreadProcessId(dialog_, nullptr);
  if (!thread || !::GetGUIThreadInfo(thread, &input)) {
    input = {};
    input.cbSize = sizeof(input);
  }
  return input;
}

int InstallTest::FocusedControl() const {
  HWND focus = LauncherInput().hwndFocus;
  // 0 means the focus is outside the dialog or nowhere; IsChild also accepts deeper descendants.
  return focus && ::IsChild(dialog_, focus) ? ::GetDlgCtrlID(focus) : 0;
}

bool InstallTest::WaitForFocus(int id) const {
  const DWORD start = ::GetTickCount();
  while (FocusedControl() != id) {
    if (::GetTickCount() - start > kControlWaitMs || !::IsWindow(dialog_)) return false;
    ::Sleep(kPollMs);
  }
  return true;
}

std::string InstallTest::DownloadsLogs() const { return LogsIn(downloads_); }

long InstallTest::WaitForLauncher() { return launcher_.Wait(test::kLauncherHangGuardMs); }

// An empty result covers both a missing key or value and an empty string.
std::wstring InstallTest::MachineValue(const std::wstring& key, const wchar_t* name) {
  core::CRegKey opened;
  std::wstring value;
  if (!opened.Open(HKEY_LOCAL_MACHINE, key) || !opened.ReadString(name, &value)) return {};
  return value;
}

// True only for an ACE that allows the Users group exactly GENERIC_ALL; a mask with other bits
// does not count.
bool InstallTest::KeyGrantsUsers(const std::wstring& key) {
  core::CRegKey opened;
  if (!opened.Open(HKEY_LOCAL_MACHINE, key, READ_CONTROL)) return false;
  DWORD size = 0;
  ::RegGetKeySecurity(opened.Get(), DACL_SECURITY_INFORMATION, nullptr, &size);
  std::vector<BYTE> descriptor(size ? size : 1);
  // RegGetKeySecurity returns ERROR_SUCCESS, which is 0, on success, so a non-zero result means
  // failure.
  if (::RegGetKeySecurity(opened.Get(), DACL_SECURITY_INFORMATION, descriptor.data(), &size))
    return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted) || !dacl)
    return false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    wchar_t* sid = nullptr;
    if (!::GetAce(dacl, i, &raw)) continue;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    if (!::ConvertSidToStringSidW(&ace->SidStart, &sid)) continue;
    core::CScopedLocalMemory owner(sid);
    if (std::wstring(sid) == kUsersSid && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
        ace->Mask == GENERIC_ALL)
      return true;
  }
  return false;
}

void InstallTest::ExpectStandardInstallation(const std::wstring& launcher,
                                             const std::vector<test::TreeFile>& client) {
  // The assistant registered the installation in slot 0 with its uninstall
  // entry and opened its keys to the users.
  const std::wstring slots = std::wstring(kRegPath) + L"\\Install";
  EXPECT_TRUE(core::SameTextIgnoringCase(install_, MachineValue(slots, L"Directory")))
      << Narrow(MachineValue(slots, L"Directory"));
  EXPECT_EQ(kFullName, MachineValue(kUninstallKey, L"DisplayName"));
  EXPECT_TRUE(
      core::SameTextIgnoringCase(install_, MachineValue(kUninstallKey, L"InstallLocation")));
  const std::wstring uninstall = MachineValue(kUninstallKey, L"UninstallString");
  // The uninstall string must begin with the quoted launcher path in the installation, then
  // /uninstall and an opening quote.
  EXPECT_EQ(0u, uninstall.find(L"\"" + install_ + L"\\Launcher.exe\" /uninstall \""))
      << Narrow(uninstall);
  EXPECT_TRUE(KeyGrantsUsers(kRegPath));
  EXPECT_TRUE(KeyGrantsUsers(slots));

  // The launcher copied itself with its distributor's values, the update
  // run filled the installation and started the client with its identity.
  EXPECT_EQ(test::ReadFileBytes(launcher), test::ReadFileBytes(install_ + L"\\Launcher.exe"));
  ExpectInstalled(client);
  const std::string commandLine = ClientCommandLine();
  EXPECT_NE(std::string::npos, commandLine.find(Narrow(install_ + L"\\GameClient.exe")))
      << commandLine;
  EXPECT_NE(std::string::npos, commandLine.find(" -appID \"AppID_Talvex Online_")) << commandLine;
  EXPECT_FALSE(core::PathExists(install_ + L"\\guest.dat"));
}

// The programs shortcut lies in a kFullName folder under the common programs menu, while the
// desktop one lies on the current user's desktop.
void InstallTest::ExpectProgramsShortcut(bool made) const {
  ExpectShortcut(test::SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kFullName + L"\\" +
                     kFullName + L".lnk",
                 install_ + L"\\Launcher.exe", made);
}

void InstallTest::ExpectDesktopShortcut(bool made) const {
  ExpectShortcut(test::SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kFullName + L".lnk",
                 install_ + L"\\Launcher.exe", made);
}

// Returns the record file's contents as found in the app's folder inside the installation.
std::string InstallTest::ExtAppStarts(const ExtApp& app) const {
  return test::ReadSharedFile(install_ + L"\\" + app.folder + L"\\" + kStandInBrowserRecord);
}

}  // namespace e2e
