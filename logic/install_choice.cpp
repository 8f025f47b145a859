// The installation's choice of its folder and its checks before work:
// the folder shown in the installer's field, the registered installations,
// and the rights an update needs.
#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/messages.h"
#include "core/text.h"
#include "logic/install_folder.h"
#include "logic/install_flow.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/string_numbers.h"

namespace logic {

bool CInstallFlow::ChooseInstallFolder(const std::wstring& folder) {
  std::wstring chosen = folder.empty() ? context_.installFolder : folder;
  if (chosen.empty() && context_.runMode.mode != core::rmInstall) chosen = core::ModuleFolder();
  if (chosen.empty())
    chosen = SuggestInstallFolder(
        ReadInstallFolderSources(context_.config.regPathWide, context_.config.fullNameWide));
  if (chosen.empty()) {
    Log(L"No installation folder: the Program Files folder is unknown");
    return false;
  }
  context_.installFolder = chosen;
  ShowFolderText();
  n_.update->SetInstallFolder(chosen);
  return true;
}

// The installer's folder field: a text on the single page, an edit field
// on the destination page.
void CInstallFlow::ShowFolderText() {
  const int id = context_.SinglePage() ? skin::kCtlSingleInstallTextFolder : skin::kCtlFolder;
  n_.view->SetControlText(id, context_.installFolder);
}

void CInstallFlow::TakeFolderFromField() {
  const std::wstring folder = CleanFolder(n_.view->ControlText(skin::kCtlFolder));
  if (!folder.empty()) context_.installFolder = folder;
}

// Nothing starts before the rights are there: a standard installation
// starts its work when the assistant has granted them.
bool CInstallFlow::CheckRights() {
  const int mode = context_.runMode.mode;
  if (mode != core::rmUpdate && mode != core::rmDownload) return true;
  ClearVirtualStore(context_.installFolder, context_.log);
  const bool folder = CanWriteFolder(context_.installFolder);
  bool registry = context_.runMode.guest;
  if (!registry) {
    const std::wstring& key = context_.config.regPathWide;
    registry = CanWriteRegistry(key, context_.log) && CanWriteRegistry(key + L"\\Install", context_.log) &&
               CanWriteRegistry(key + L"\\Language", context_.log) &&
               CanWriteRegistry(key + L"\\Login", context_.log);
  }
  if (folder && registry) return true;
  Log(folder ? L"CheckRights: the registry cannot be written"
                 : L"CheckRights: the installation folder cannot be written");
  if (!context_.runMode.guest) {
    n_.assistant->RunAssistant(core::eLauncherCmd_GetRights);
  } else if (mode == core::rmDownload) {
    // The client is told the download service cannot work here.
    if (context_.clientWindow)
      ::PostMessageW(context_.clientWindow, core::eWindowsMessage_ClientDownloadState, 0, 1);
    n_.launcher->Quit();
  } else {
    n_.view->ShowMessageBoxById(skin::kStrNoRights, kBoxQuit, MB_OK, false);
  }
  return false;
}

}  // namespace logic
