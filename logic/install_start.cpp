// The installation: the player's confirmation, the assistant's
// standard installation or the launcher's own portable one, the launcher's
// copy in the installation and the update run that fills it.
#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/text.h"
#include "logic/install_folder.h"
#include "logic/install_flow.h"
#include "skin/localisation/text_format.h"
#include "update/checker/app_list.h"
#include "skin/form/waiting_kinds.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

const size_t kShortestFolder = 4;
const wchar_t kGuestFileName[] = L"guest.dat";


}  // namespace

CInstallFlow::CInstallFlow(LaunchContext& context) : context_(context) {}

// One installation at a time: a second click while it runs changes
// nothing. Without a folder (no Program Files was found) there is nothing
// to install into either. An update goes on with the choices made.
void CInstallFlow::BeginInstall() {
  const bool install = context_.runMode.mode == core::rmInstall;
  if (install && installBegun_) {
    Log(L"BeginInstall: the installation runs already");
    return;
  }
  if (install && !context_.config.theme.singlePageMode) TakeFolderFromField();
  if (context_.installFolder.size() < kShortestFolder) {
    Log(L"Unable create dest directory");
    n_.view->ShowMessageBoxById(skin::kStrUnableCreateDestDir, kBoxInstallFolder, MB_OK, true);
    return;
  }
  ChooseInstallFolder(context_.installFolder);
  ClearVirtualStore(context_.installFolder, context_.log);
  installBegun_ = true;
  if (context_.runMode.mode != core::rmInstall || !StartInstall()) FinishInstall();
}

bool CInstallFlow::StartInstall() {
  std::vector<update::AppListRecord> records;
  update::LoadAppList(context_.installFolder, &records);
  oldApps_.clear();
  for (const update::AppListRecord& record : records)
    oldApps_.push_back({update::RecordName(record), update::RecordExec(record), false});
  if (!records.empty())
    Log(context_.installFolder + L"\\" + update::kAppListFileName +
            L" is present, need to delete old icons");

  if (context_.runMode.guest) {
    Log(L"Start - guest install");
    if (!PrepareGuestFolder(context_.installFolder)) {
      installBegun_ = false;  // the player may choose another folder
      n_.view->ShowMessageBoxById(skin::kStrUnableCreateDestDir, kBoxInstallFolder, MB_OK, true);
      return true;
    }
    CreatePortableShortcuts();
    return false;
  }
  context_.LogBlank();
  Log(L"--- Start Install ---");
  context_.LogBlank();
  if (!n_.assistant->RunAssistant(core::eLauncherCmd_Install)) installBegun_ = false;
  return true;
}

bool CInstallFlow::PrepareGuestFolder(const std::wstring& folder) {
  Log(L"prepare guest directory .. ", false);
  if (!core::CreateFolders(folder)) {
    Log(L"fail, error " + std::to_wstring(::GetLastError()));
    return false;
  }
  bool marked = false;
  if (CanWriteFolder(folder)) {
    core::CFileT<wchar_t> guest =
        core::OpenFile(folder + L"\\" + kGuestFileName, GENERIC_WRITE, 0, CREATE_ALWAYS);
    marked = guest.IsOpen();
  }
  Log(marked ? L"OK" : L"fail");
  return marked;
}

void CInstallFlow::FinishInstall() {
  n_.view->ShowWaitingPage(skin::kWaitCheckingUpdates);
  if (context_.runMode.mode == core::rmInstall) {
    if (!CopyLauncherIntoInstallation()) return;
    // A portable installation made its shortcuts with its folder.
    if (!context_.runMode.guest) CreateDesktopShortcut();
  }
  n_.client->SetTaskbarIdentity();
  installBegun_ = true;
  n_.update->ContinueAfterInstall();
}

bool CInstallFlow::CopyLauncherIntoInstallation() {
  if (!core::CreateFolders(context_.installFolder)) {
    Log(L"Unable create dest directory");
    n_.view->ShowMessageBoxById(skin::kStrUnableCreateDestDir, kBoxInstallFolder, MB_OK, true);
    return false;
  }
  const std::wstring launcherPath = LauncherPath();
  const std::wstring self = core::ModulePath();
  if (core::SameTextIgnoringCase(self, launcherPath)) return true;
  // The whole file, so that the distributor's slots travel with the copy.
  if (core::CopyFileContent(self, launcherPath)) {
    Log(L"Launcher copied to " + launcherPath);
    return true;
  }
  const DWORD error = ::GetLastError();
  Log(L"Unable to copy the launcher to " + launcherPath + L", error " +
          std::to_wstring(error));
  n_.view->ShowSystemError(std::wstring(), error);
  return false;
}

void CInstallFlow::OnAssistantInstalled(uint32_t error) {
  if (error == core::eAssistantError_NoFreeSlot)
    n_.view->ShowMessageBoxText(
        skin::FormatString(skin::kStrTooManyClients, context_.config.fullNameWide),
        kBoxInstallFolder, MB_OK, true, 0);
  else if (error)
    n_.view->ShowMessageBoxById(skin::kStrCantPrepareDestDir, kBoxInstallFolder, MB_OK, true);
  else
    FinishInstall();
  // A failed installation may be tried again.
  if (error) installBegun_ = false;
}

}  // namespace logic
