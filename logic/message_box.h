// The skinned message box: a page of the dialog with the text rendered into
// a list, one or two buttons and, for some boxes, an edit field or a link.
// It returns at once; what its buttons do depends on the kind of the box.
// A box shown over another box comes back when the later one is answered
// with a plain "back", so no question or error is lost under another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"

namespace logic {

struct MessageBoxNeighbours {
  ILauncherControl* launcher = nullptr;
  ILauncherView* view = nullptr;
  IClientControl* client = nullptr;
  IAssistantRunner* assistant = nullptr;
  IUpdateControl* update = nullptr;
  IInstallControl* install = nullptr;
  IServerChoice* server = nullptr;
  IServerChanges* changes = nullptr;
};

class CMessageBox {
 public:
  explicit CMessageBox(LaunchContext& context) : context_(context) {}
  CMessageBox(const CMessageBox&) = delete;
  CMessageBox& operator=(const CMessageBox&) = delete;

  void SetNeighbours(const MessageBoxNeighbours& neighbours) { n_ = neighbours; }

  // kind: BoxKind; buttons: MB_OK, MB_YESNO or MB_RETRYCANCEL (other sets
  // keep the buttons of the box before); extra: 1 the edit field with its
  // caption, 2 the link.
  void Show(const std::wstring& text, int kind, int buttons, bool errorStyle, int extra);
  // The edit field's text (the server address that failed).
  void SetEditText(const std::wstring& text);

  // The buttons.
  void OnYes();
  void OnNo();
  void OnOk();
  void OnRetry();
  void OnCancel();
  // The Windows runtime update is there (or the player goes on without it):
  // the work starts once the rights are there.
  void ContinueAfterRuntime();

  int Kind() const { return shown_.kind; }
  // The kind the request that gave up writes, so that Retry restarts it.
  void SetKind(int kind) { shown_.kind = kind; }
  // The server-address prompt remembers the kind it covers.
  void SetKindBeforePrompt(int kind) { kindBeforePrompt_ = kind; }
  int SavedPage() const { return shown_.savedPage; }
  void SetSavedPage(int page) { shown_.savedPage = page; }
  // The message-box page of the theme.
  int Page() const;

 private:
  struct Shown {
    std::wstring text;
    int kind;
    int buttons;
    bool errorStyle;
    int extra;
    int savedPage;
  };

  void Render(const Shown& box);
  // The page the box covers, or the box it covers.
  void Back();
  void Quit() { n_.launcher->Quit(); }
  void Log(const std::wstring& text) const { context_.Log(text); }

  LaunchContext& context_;
  MessageBoxNeighbours n_;
  Shown shown_ = {std::wstring(), 0, 0, false, 0, 0};
  int kindBeforePrompt_ = 0;
  // Boxes covered by the one on screen, the latest last.
  std::vector<Shown> covered_;
};

}  // namespace logic
