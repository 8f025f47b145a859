// The installation on the launcher's side: the folder chosen on the pages,
// the rights an update needs, the assistant's standard installation or the
// launcher's own portable one with its shortcuts, and the launcher's copy
// in the installation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logic/assistant_data.h"
#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"

namespace logic {

// The renaming copy's arguments as the launcher reads them: the first three
// values in double quotes and the action id after the last blank (0 when
// it is not a number).
struct RenameArguments {
  std::wstring newFolder, oldShortName, oldLongName;
  int32_t id = 0;
};
RenameArguments ParseRenameArguments(const std::wstring& arguments);

struct InstallFlowNeighbours {
  ILauncherControl* launcher = nullptr;
  ILauncherView* view = nullptr;
  IAssistantRunner* assistant = nullptr;
  IUpdateControl* update = nullptr;
  IClientControl* client = nullptr;
};

class CInstallFlow : public IInstallControl {
 public:
  explicit CInstallFlow(LaunchContext& context);
  CInstallFlow(const CInstallFlow&) = delete;
  CInstallFlow& operator=(const CInstallFlow&) = delete;

  void SetNeighbours(const InstallFlowNeighbours& neighbours) { n_ = neighbours; }

  // Nothing starts before the rights are there: false when the assistant
  // was asked for them (it starts the work once granted) or the launcher
  // ends or shows why it cannot go on.
  bool CheckRights() override;
  // The player confirmed: the folder is checked, then the installation
  // (rmInstall) or at once the update run.
  void BeginInstall();
  // The assistant made the installation (error 0) or could not.
  void OnAssistantInstalled(uint32_t error);
  // The renaming copy: the folder's virtual-store copy goes and the
  // assistant is asked to move and re-register the installation.
  void StartRenaming();
  // The assistant moved the installation: the old shortcuts go, the new
  // folder gets the player's shortcuts and the action id in "changes.dat",
  // and its launcher is started. True when it started; the caller ends the
  // launcher either way.
  bool FinishSetLongName();
  // The folder's previous applications, removed by the assistant first.
  const std::vector<AssistantApp>& OldApps() const { return oldApps_; }

  // The first page of a multi-page installation: the terms, with the
  // licence as far as it has arrived.
  void ShowTermsPage() override;
  // The buttons of the installer's pages.
  void OnAgree();
  void OnNext();
  void OnBackIcons();
  // The single page's choices and its install button stop taking input.
  void LockInstallChoices();
  void OnTermsCheckBox();
  void OnGuestCheckBox(int id);
  void OnDesktopCheckBox(int id);
  void OnProgramsCheckBox(int id);
  // The folder dialog of the browse and change-folder buttons: a folder
  // confirmed there becomes the installation folder and is shown; an empty
  // one shows why it cannot be used and keeps the folder; a cancelled
  // dialog changes nothing. COM must be initialised on this thread.
  void BrowseInstallFolder();

  // IInstallControl
  bool InstallBegun() const override { return installBegun_; }
  void ShowInstallPage() override;
  void UpdateDesktopIcons(bool withClient) override;
  bool ChooseInstallFolder(const std::wstring& folder) override;
  void TakeLicence(const std::wstring& text) override;

 private:
  void ShowFolderText();
  // The multi-page theme's folder field, as the player typed it.
  void TakeFolderFromField();
  // True when the flow goes on elsewhere (the assistant's Install, or a
  // failure shown); false when FinishInstall comes next (portable).
  bool StartInstall();
  bool PrepareGuestFolder(const std::wstring& folder);
  void FinishInstall();
  // Copies this executable into the installation; false (box shown) when
  // the folder cannot be made or the copy fails.
  bool CopyLauncherIntoInstallation();
  void CreatePortableShortcuts();
  // The player's desktop shortcut of a standard installation, when chosen.
  void CreateDesktopShortcut();
  void CreateRenamedDesktopShortcuts();
  // The name of the launcher's shortcuts and the launcher they start.
  std::wstring IconName() const;
  std::wstring LauncherPath() const;
  void Log(const std::wstring& text, bool newLine = true) const { context_.Log(text, newLine); }

  LaunchContext& context_;
  InstallFlowNeighbours n_;
  bool installBegun_ = false;  // BeginInstall went on to the installation
  std::vector<AssistantApp> oldApps_;
  std::wstring licence_;  // the terms, as the server sent them last
};

}  // namespace logic
