// The conductor of the launcher's work for the life of the process: it
// owns the start-up values, the configuration, the dialog, the languages
// and fonts, and the flows (network, update run, client session,
// installation, uninstallation, assistant, pages, post-update actions),
// wires them together and hands each window message and button click to
// the flow it belongs to.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/handle.h"
#include "core/os_description.h"
#include "logic/actions.h"
#include "logic/assistant_session.h"
#include "logic/client_session.h"
#include "logic/flow_interfaces.h"
#include "logic/install_flow.h"
#include "logic/language_switch.h"
#include "logic/launch_context.h"
#include "logic/message_box.h"
#include "logic/network_session.h"
#include "logic/page_texts.h"
#include "logic/pages.h"
#include "logic/rename_copy.h"
#include "logic/server_change.h"
#include "logic/uninstall_flow.h"
#include "logic/update_run.h"
#include "skin/form/skin_dialog.h"
#include "skin/localisation/languages.h"
#include "skin/localisation/private_fonts.h"
#include "skin/skin_form_notify.h"

namespace logic {

class CLogic : public ILauncherControl, public skin::ISkinFormNotify {
 public:
  CLogic();
  ~CLogic() override;
  CLogic(const CLogic&) = delete;
  CLogic& operator=(const CLogic&) = delete;

  // The embedded configuration, its languages and the theme file.
  bool preinit();
  // The run command and its argument, the keys, the runtime check, the run
  // mode, the language and, for the modes that download, the server. Throws
  // the text of a missing key or of a failed server selection; false for an
  // unknown run mode or when no language can be chosen.
  bool init(int rc, const std::wstring& rcArgument);
  // The dialog and its message loop, until the launcher ends. Throws
  // "Unable to create dialog", the text of a missing control list or
  // "Check skin controls failed".
  bool run();
  // Stops the workers and the network with their time limits, releases the
  // fonts and the languages.
  void uninit();

  // Start-up values from the entry, before init.
  void SetLog(core::CLogImplW* log);
  void SetStartup(const StartupFlags& flags) { context_.flags = flags; }
  bool LogLauncherEnabled() const { return context_.config.logLauncher; }
  // The uninstaller's single-instance mutex.
  core::CScopedHandle& UninstallerMutex() { return uninstallerMutex_; }

  // Every message of the dialog from WM_USER + 1300 on.
  LRESULT OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The one-shot timers of the retries and the launcher's replacement;
  // false for other ids.
  bool OnTimer(UINT_PTR id);

  // ILauncherControl
  void Quit() override;
  bool Quitting() const override { return quitting_; }
  bool StartWork() override;
  // ISkinFormNotify
  void OnBtnClicked(int controlId) override;
  void OnCBNSelChange(WPARAM command) override;

 private:
  // run
  void CreateDialogWindow();
  void ShowDialog();
  // The start of the work after the first paint (kMessageBeginWork).
  void BeginWork();
  void RunMessageLoop();
  bool OnLoopMessage(const MSG& message);
  // The assistant's result, handed to the flow of its command.
  void OnAssistantWorkResult(WPARAM wParam, LPARAM lParam);
  void OnAssistantCommandDone(uint32_t command, uint32_t error);
  void NotBuilt(const std::wstring& what) const;

  LaunchContext context_;
  core::OsDescription os_;
  std::string kbUrl_;  // the Windows update with the universal C runtime
  skin::CLanguages languages_;
  skin::CPrivateFonts fonts_;
  skin::CDialog dialog_;
  core::CScopedHandle uninstallerMutex_;
  bool quitting_ = false;
  bool workBegun_ = false;  // kMessageBeginWork was handled

  // The flows, wired to one another by the constructor.
  CPages pages_;
  CMessageBox messageBox_;
  CServerChange serverChange_;
  CPageTexts pageTexts_;
  CLanguageSwitch languageSwitch_;
  CUpdateRun update_;
  CNetworkSession network_;
  CClientSession client_;
  CInstallFlow install_;
  CUninstallFlow uninstall_;
  CAssistantSession assistant_;
  CRenameCopy renameCopy_;
  CActions actions_;
};

}  // namespace logic
