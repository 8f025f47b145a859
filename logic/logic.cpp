/*
 * Builds the launcher's flows on one shared launch context and the dialog, then wires each flow to
 * the others it calls. preinit loads the embedded configuration, then the languages, then the
 * theme, marking a start-up stage after each. Quit raises the quitting flag, removes the
 * assistant's copy, posts the quit message and hides the tray icon.
 */
#include "logic/logic.h"

#include "core/config/config_query.h"
#include "core/startup_times.h"

namespace logic {

// Members are built in their declaration order in logic.h, not this list's order. Each constructor
// argument here (context_, dialog_, languages_, pageTexts_, update_, renameCopy_) is declared
// earlier, so it already exists.
CLogic::CLogic()
    : pages_(context_, dialog_),
      messageBox_(context_),
      serverChange_(context_),
      pageTexts_(context_, dialog_, languages_),
      languageSwitch_(context_, dialog_, languages_, pageTexts_),
      update_(context_),
      network_(context_, update_),
      client_(context_),
      install_(context_),
      uninstall_(context_),
      assistant_(context_),
      renameCopy_(context_),
      actions_(context_, renameCopy_) {
  // Cross-links are set in the body, after every member exists, because several flows point at
  // each other in both directions.
  pageTexts_.SetNeighbours(&pages_, &languageSwitch_);
  pages_.SetNeighbours(&pageTexts_, &pageTexts_);
  pages_.SetFlows(&messageBox_, this, &install_);
  messageBox_.SetNeighbours(
      {this, &pages_, &client_, &assistant_, &update_, &install_, &network_, &serverChange_});
  serverChange_.SetNeighbours({&pages_, &update_, &network_, &network_, &pageTexts_, &messageBox_});
  network_.SetServerChanges(&serverChange_);
  languageSwitch_.SetNetwork(&network_);
  network_.SetInstall(&install_);
  network_.SetView(&pages_);
  network_.SetAssistant(&assistant_);
  update_.SetNeighbours(
      {this, &pages_, &network_, &client_, &install_, &assistant_, &actions_, &serverChange_});
  client_.SetNeighbours({this, &pages_, &update_, &network_});
  install_.SetNeighbours({this, &pages_, &assistant_, &update_, &client_});
  uninstall_.SetNeighbours({this, &pages_, &assistant_, &client_});
  // The assistant keeps the address of install_'s old-apps list; install_ is declared before
  // assistant_, so it is destroyed after it.
  assistant_.SetNeighbours({&pages_, &network_, &update_, &install_.OldApps()});
}

// The flows stop their threads before the dialog they post to goes.
CLogic::~CLogic() = default;

void CLogic::SetLog(core::CLogImplW* log) {
  context_.log = log;
  // The assistant takes the log separately from the shared context.
  assistant_.SetLog(log);
}

void CLogic::NotBuilt(const std::wstring& what) const {
  context_.Log(what + L": not available in this build");
}

bool CLogic::preinit() {
  core::CLauncherConfig& config = context_.config;
  // A failed configuration or language read stops the start at once, before later stages are
  // marked.
  if (!config.LoadLauncherConfig()) return false;
  core::MarkStartupStage(L"configuration");
  if (!languages_.ReadLanguages(core::QueryElement(config.Root(), "common/languages"),
                                config.Archive()))
    return false;
  core::MarkStartupStage(L"string tables");
  // The theme stage is marked even when loading fails, so the start-up times still show the
  // attempt.
  const bool themeLoaded = config.LoadTheme();
  core::MarkStartupStage(L"theme file");
  return themeLoaded;
}

void CLogic::Quit() {
  // Set first so Quitting() is already true for anything run during the rest of the quit.
  quitting_ = true;
  assistant_.DeleteCopy();
  context_.Log(L"PostQuitMessage(0)");
  ::PostQuitMessage(0);
  client_.ShowTrayIcon(false);
}

void CLogic::OnCBNSelChange(WPARAM command) { languageSwitch_.OnCBNSelChange(command); }

}  // namespace logic
