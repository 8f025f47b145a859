#include "logic/uninstaller_thread.h"

#include <shlobj.h>

#include <algorithm>

#include "shell/delete_tree.h"
#include "shell/install_guard.h"
#include "shell/shortcuts.h"
#include "core/file.h"
#include "core/messages.h"

namespace logic {

const wchar_t kGuestMarkerFile[] = L"guest.dat";

namespace {

// "C:" and shorter: a drive's root, or a relative path.
const size_t kShortestFolder = 4;
// The progress between the first and the last message: 1 to 99 percent.
const int kStepSpan = 99;
const int kLastStepPercent = 99;
const int kDonePercent = 100;
// The places of the installation's per-user shortcuts; the Programs entry
// is the product's group.
const int kShortcutPlaces[] = {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS};

std::wstring WithoutQuotes(std::wstring text) {
  text.erase(std::remove(text.begin(), text.end(), L'"'), text.end());
  return text;
}

// The shortcuts named name that start target, in the user's places, the
// Programs group tidied away when it is left empty.
void DeleteNamedShortcuts(const std::wstring& target, const std::wstring& name,
                          const std::wstring& fullName) {
  for (int place : kShortcutPlaces)
    shell::DeleteShortcut({target, name, place, place == CSIDL_PROGRAMS ? fullName : L""});
}

}  // namespace

std::wstring UninstallShortcutName(const std::wstring& uninstallPath) {
  std::wstring name = WithoutQuotes(uninstallPath);
  const size_t slash = name.find_last_of(L'\\');
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

std::wstring ShortcutNameSuffix(const std::wstring& name) {
  size_t end = name.size();
  if (!name.empty() && name.back() == L')') {
    const size_t open = name.rfind(L'(');
    if (open != std::wstring::npos) end = open;
  }
  if (end == 0) return std::wstring();
  const size_t blank = name.rfind(L' ', end - 1);
  return blank == std::wstring::npos ? std::wstring() : name.substr(blank);
}

CUninstallerThread::CUninstallerThread() : core::CThread("uninstaller thread") {}

CUninstallerThread::~CUninstallerThread() = default;

void CUninstallerThread::SetSettings(const UninstallSettings& settings) {
  std::lock_guard<std::mutex> guard(lock_);
  settings_ = settings;
}

UninstallSettings CUninstallerThread::Settings() const {
  std::lock_guard<std::mutex> guard(lock_);
  return settings_;
}

void CUninstallerThread::RequestStop() {
  std::lock_guard<std::mutex> guard(lock_);
  stop_ = true;
}

std::wstring CUninstallerThread::ErrorText() const {
  std::lock_guard<std::mutex> guard(lock_);
  return errorText_;
}

void CUninstallerThread::SetErrorText(const std::wstring& text) {
  std::lock_guard<std::mutex> guard(lock_);
  errorText_ = text;
}

void CUninstallerThread::Run() {
  const UninstallSettings settings = Settings();
  window_ = settings.window;
  SetErrorText(std::wstring());
  if (settings.installFolder.size() < kShortestFolder) {
    SetErrorText(L"installation folder too short: '" + settings.installFolder + L"'");
    PostResult(true);
    return;
  }
  if (!CheckFolder(settings)) {
    PostResult(true);
    return;
  }
  PostProgress(0);
  // The list goes with the folder: it is read first.
  std::vector<update::AppListRecord> apps;
  update::LoadAppList(settings.installFolder, &apps);
  const bool gone = DeleteFolder(settings);
  if (Cancelled()) return;
  DeleteShortcuts(settings, apps);
  update::DeleteAppList(settings.installFolder);
  PostProgress(kDonePercent);
  if (!gone) SetErrorText(L"not everything could be deleted in '" + settings.installFolder + L"'");
  PostResult(!gone);
}

// The folder comes from the command line, which anything may write: only a
// folder that is a portable installation of this launcher is deleted, and
// never a system or user folder, whatever it holds.
bool CUninstallerThread::CheckFolder(const UninstallSettings& settings) {
  const std::wstring& folder = settings.installFolder;
  const shell::FolderVerdict verdict =
      shell::CheckInstallationFolder(folder, settings.launcherName);
  if (verdict != shell::FolderVerdict::Accepted) {
    SetErrorText(L"'" + folder + L"' is not an installation: " +
                 shell::FolderVerdictName(verdict) + L", nothing deleted");
    return false;
  }
  if (!core::FileExists(folder + L"\\" + kGuestMarkerFile)) {
    SetErrorText(L"'" + folder + L"' is not a portable installation: no " +
                 kGuestMarkerFile + L", nothing deleted");
    return false;
  }
  return true;
}

// Everything below the folder, the launcher file last, then the folder.
bool CUninstallerThread::DeleteFolder(const UninstallSettings& settings) {
  const std::wstring& folder = settings.installFolder;
  total_ = shell::CountTree(folder, *this);
  done_ = 0;
  lastPercent_ = -1;
  const bool listed = shell::DeleteTree(folder, settings.launcherName, *this);
  if (Cancelled()) return false;
  ::DeleteFileW((folder + L"\\" + settings.launcherName).c_str());
  if (listed) ::RemoveDirectoryW(folder.c_str());
  return !core::PathExists(folder);
}

void CUninstallerThread::DeleteShortcuts(const UninstallSettings& settings,
                                         const std::vector<update::AppListRecord>& apps) const {
  const std::wstring name = UninstallShortcutName(settings.uninstallPath);
  const std::wstring suffix = ShortcutNameSuffix(name);
  const std::wstring& folder = settings.installFolder;
  const std::wstring launcher = folder + L"\\" + settings.launcherName;
  shell::DeleteUninstallShortcut(launcher, settings.fullName, settings.fullName, false);
  DeleteNamedShortcuts(launcher, name, settings.fullName);
  for (const update::AppListRecord& app : apps) {
    const std::wstring appName = update::RecordName(app);
    if (appName.empty()) continue;
    DeleteNamedShortcuts(folder + L"\\" + update::RecordExec(app), appName + suffix,
                         settings.fullName);
  }
  // Every other shortcut into the installation, whatever its name and
  // wherever it lies: one the player renamed, an application's named
  // without the suffix, and those the installer made directly in the
  // Programs menu when no group was chosen (the uninstall shortcut among
  // them). Each would otherwise start nothing.
  shell::DeleteInstallationShortcuts(folder, settings.fullName, std::wstring());
}

void CUninstallerThread::StepProgress() {
  ++done_;
  if (total_ <= 0) return;
  const long long done = done_;
  const int percent = static_cast<int>(
      std::min<long long>(done * 100 / total_ * kStepSpan / 100 + 1, kLastStepPercent));
  if (percent != lastPercent_) PostProgress(percent);
}

void CUninstallerThread::PostProgress(int percent) {
  if (Cancelled() || !throttle_.ShouldSend(percent, ::GetTickCount())) return;
  ::PostMessageW(window_, core::eWindowsMessage_UninstallProgress, 0, percent);
  throttle_.MarkSent(::GetTickCount());
  lastPercent_ = percent;
}

void CUninstallerThread::PostResult(bool failed) {
  if (Cancelled()) return;
  ::PostMessageW(window_, core::eWindowsMessage_UninstallThreadResult, 0, failed ? 1 : 0);
}

}  // namespace logic
