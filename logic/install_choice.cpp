// CLogic's choice of the installation folder and its checks before work:
// the folder shown in the installer's field, the registered installations,
// and the rights an update needs.
#include "core/assistant_protocol.h"
#include "core/file.h"
#include "core/messages.h"
#include "core/text.h"
#include "logic/install_folder.h"
#include "logic/logic.h"

namespace logic {
namespace {

// The installer's folder field: a text on the single page, an edit field
// on the destination page.
const int kSinglePageFolderId = 12362;
const int kFolderFieldId = 12404;
const int kStringNoRights = 70;

// As the folder dialog gives a folder: no quotes, backslashes only, no
// doubled or trailing backslash.
std::wstring CleanFolder(std::wstring folder) {
  std::wstring clean;
  for (wchar_t c : folder) {
    if (c == L'"') continue;
    if (c == L'/') c = L'\\';
    if (c == L'\\' && !clean.empty() && clean.back() == L'\\') continue;
    clean += c;
  }
  if (!clean.empty() && clean.back() == L'\\') clean.pop_back();
  return clean;
}

}  // namespace

std::vector<std::wstring> CLogic::RegisteredFolders() const {
  return ReadInstallSlots(config_.regPathWide);
}

bool CLogic::ChooseInstallFolder(const std::wstring& folder) {
  std::wstring chosen = folder.empty() ? installFolder_ : folder;
  if (chosen.empty() && runMode_.mode != core::rmInstall) chosen = core::ModuleFolder();
  if (chosen.empty())
    chosen = SuggestInstallFolder(
        ReadInstallFolderSources(config_.regPathWide, config_.fullNameWide));
  if (chosen.empty()) {
    LogLine(L"No installation folder: the Program Files folder is unknown");
    return false;
  }
  installFolder_ = chosen;
  ShowFolderText();
  // Set before the checker starts or while it waits for the installation.
  checker_.installDir = installFolder_;
  checker_.SetPath(installFolder_ + L"\\addpkg.dat");
  return true;
}

void CLogic::ShowFolderText() {
  const int id = config_.theme.singlePageMode ? kSinglePageFolderId : kFolderFieldId;
  skin::ISkinable* field = dialog_.GetControlById(id);
  if (!field || !field->GetWindow()) return;
  ::SetWindowTextW(field->GetWindow(), installFolder_.c_str());
  ::InvalidateRect(field->GetWindow(), nullptr, TRUE);
}

void CLogic::TakeFolderFromField() {
  skin::ISkinable* field = dialog_.GetControlById(kFolderFieldId);
  if (!field || !field->GetWindow()) return;
  const int length = ::GetWindowTextLengthW(field->GetWindow());
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(::GetWindowTextW(field->GetWindow(), &text[0], length + 1));
  const std::wstring folder = CleanFolder(text);
  if (!folder.empty()) installFolder_ = folder;
}

void CLogic::ClearVirtualStore() { logic::ClearVirtualStore(installFolder_, log_); }

// Nothing starts before the rights are there: a standard installation
// starts its work when the assistant has granted them.
bool CLogic::CheckRights() {
  const int mode = runMode_.mode;
  if (mode != core::rmUpdate && mode != core::rmDownload) return true;
  ClearVirtualStore();
  const bool folder = CanWriteFolder(installFolder_);
  bool registry = runMode_.guest;
  if (!registry) {
    const std::wstring& key = config_.regPathWide;
    registry = CanWriteRegistry(key, log_) && CanWriteRegistry(key + L"\\Install", log_) &&
               CanWriteRegistry(key + L"\\Language", log_) &&
               CanWriteRegistry(key + L"\\Login", log_);
  }
  if (folder && registry) return true;
  LogLine(folder ? L"CheckRights: the registry cannot be written"
                 : L"CheckRights: the installation folder cannot be written");
  if (!runMode_.guest) {
    RunAssistant(core::eLauncherCmd_GetRights);
  } else if (mode == core::rmDownload) {
    PostToClient(core::eWindowsMessage_ClientDownloadState, 0, 1);
    Quit();
  } else {
    ShowMessageBoxById(kStringNoRights, 0, MB_OK, true);
  }
  return false;
}

}  // namespace logic
