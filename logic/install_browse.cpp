// The installation folder chosen in the system's folder dialog.
#include "logic/folder_browser.h"
#include "logic/install_flow.h"
#include "logic/install_folder.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"

namespace logic {

void CInstallFlow::BrowseInstallFolder() {
  FolderBrowseRequest request;
  // The active window stands in while the view has no window, so the dialog still gets an owner.
  request.owner = n_.view->Window() ? n_.view->Window() : ::GetActiveWindow();
  request.title = skin::GetString(skin::kStrSelectInstallFolder);
  // Walks up to the nearest existing folder, so a folder not made yet opens at its parent; empty
  // when nothing exists.
  request.initialFolder = InitialBrowseFolder(context_.installFolder);
  // The folder the suggested installation folder is named after.
  request.defaultName = context_.config.fullNameWide;
  std::wstring typed;
  if (!BrowseForFolder(request, &typed)) {
    Log(L"Folder dialog: no folder chosen");
    return;
  }
  // The typed text arrives raw and is cleaned only here; when it cleans to empty, the installation
  // folder stays as it was.
  const std::wstring folder = CleanFolder(typed);
  if (folder.empty()) {
    Log(L"Folder dialog: the folder is empty");
    n_.view->ShowMessageBoxById(skin::kStrUnableCreateDestDir, kBoxBack, MB_OKCANCEL, false);
    return;
  }
  Log(L"Folder dialog: " + folder);
  context_.installFolder = folder;
  ShowFolderText();
}

}  // namespace logic
