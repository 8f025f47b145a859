// CLogic's installation: the player's confirmation, the assistant's
// standard installation or the launcher's own portable one, the launcher's
// copy in the installation and the update run that fills it.
#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/install_folder.h"
#include "logic/logic.h"
#include "logic/update_folders.h"
#include "update/checker/app_list.h"

namespace logic {
namespace {

const int kStringCantCreateFolder = 93;
const int kBoxKindFolder = 3;
const int kWaitingAfterInstall = 4;
const size_t kShortestFolder = 4;
const wchar_t kGuestFileName[] = L"guest.dat";

// The whole file, so that the distributor's slots travel with the copy; a
// read-only target is replaced.
bool CopyWholeFile(const std::wstring& source, const std::wstring& target) {
  std::string bytes;
  if (!core::ReadWholeFile(source, bytes)) return false;
  ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileW(target.c_str());
  core::CFileT<wchar_t> file = core::OpenFile(target, GENERIC_WRITE, 0, CREATE_ALWAYS);
  return file.IsOpen() && core::WriteAll(file.Get(), bytes.data(), bytes.size());
}

}  // namespace

// One installation at a time: a second click while it runs changes
// nothing. Without a folder (no Program Files was found) there is nothing
// to install into either.
void CLogic::BeginInstall() {
  if (installBegun_) {
    LogLine(L"BeginInstall: the installation runs already");
    return;
  }
  if (!config_.theme.singlePageMode) TakeFolderFromField();
  if (installFolder_.size() < kShortestFolder) {
    LogLine(L"Unable create dest directory");
    ShowMessageBoxById(kStringCantCreateFolder, kBoxKindFolder, MB_OK, true);
    return;
  }
  ChooseInstallFolder(installFolder_);
  ClearVirtualStore();
  installBegun_ = true;
  if (runMode_.mode != core::rmInstall || !StartInstall()) FinishInstall();
}

bool CLogic::StartInstall() {
  std::vector<update::AppListRecord> records;
  update::LoadAppList(installFolder_, &records);
  oldApps_.clear();
  for (const update::AppListRecord& record : records)
    oldApps_.push_back({update::RecordName(record), update::RecordExec(record), false});
  if (!records.empty())
    LogLine(installFolder_ + L"\\" + update::kAppListFileName +
            L" is present, need to delete old icons");

  if (runMode_.guest) {
    LogLine(L"Start - guest install");
    if (!PrepareGuestFolder(installFolder_)) {
      installBegun_ = false;  // the player may choose another folder
      ShowMessageBoxById(kStringCantCreateFolder, kBoxKindFolder, MB_OK, true);
      return true;
    }
    CreatePortableShortcuts();
    return false;
  }
  LogBlankLine();
  LogLine(L"--- Start Install ---");
  LogBlankLine();
  if (!RunAssistant(core::eLauncherCmd_Install)) installBegun_ = false;
  return true;
}

bool CLogic::PrepareGuestFolder(const std::wstring& folder) {
  LogLine(L"prepare guest directory .. ", false);
  if (!MakeFolderPath(folder)) {
    LogLine(L"fail, error " + std::to_wstring(::GetLastError()));
    return false;
  }
  bool marked = false;
  if (CanWriteFolder(folder)) {
    core::CFileT<wchar_t> guest =
        core::OpenFile(folder + L"\\" + kGuestFileName, GENERIC_WRITE, 0, CREATE_ALWAYS);
    marked = guest.IsOpen();
  }
  LogLine(marked ? L"OK" : L"fail");
  return marked;
}

void CLogic::FinishInstall() {
  ShowWaitingPage(kWaitingAfterInstall);
  if (runMode_.mode == core::rmInstall && !CopyLauncherIntoInstallation()) return;
  SetTaskbarIdentity();
  ContinueUpdateAfterInstall();
}

bool CLogic::CopyLauncherIntoInstallation() {
  if (!MakeFolderPath(installFolder_)) {
    LogLine(L"Unable create dest directory");
    ShowMessageBoxById(kStringCantCreateFolder, kBoxKindFolder, MB_OK, true);
    return false;
  }
  launcherPath_ = installFolder_ + L"\\" + core::Utf8ToWide(config_.installer.shortcutFile);
  const std::wstring self = core::ModulePath();
  if (core::SameTextIgnoringCase(self, launcherPath_)) return true;
  if (CopyWholeFile(self, launcherPath_)) {
    LogLine(L"Launcher copied to " + launcherPath_);
    return true;
  }
  const DWORD error = ::GetLastError();
  LogLine(L"Unable to copy the launcher to " + launcherPath_ + L", error " +
          std::to_wstring(error));
  ShowMessageBoxText(L"Error " + std::to_wstring(error), kBoxKindFolder, MB_OK, true);
  return false;
}

// The manifest may already wait in the checker (single-page theme), be on
// its way, or not be asked for yet (the multi-page pages come first).
void CLogic::ContinueUpdateAfterInstall() {
  installBegun_ = true;
  if (awaitingInstall_) {
    awaitingInstall_ = false;
    checker_.Go();
  } else if (!manifestRequested_) {
    StartUpdate();
  }
}

}  // namespace logic
