#include "logic/server_change.h"

#include "core/text.h"
#include "skin/localisation/string_numbers.h"

namespace logic {

void CServerChange::OnGaveUp(int kind, const std::wstring& text) {
  failedKind_ = kind;
  lastErrorText_ = text;
  FromNextServer();
}

// The next server of the list takes the request; once the list is
// depleted the client update data may name others.
void CServerChange::FromNextServer() {
  if (n_.selection->SelectNextServer()) {
    n_.server->UseSelectedServer();
    RestartRequest();
    return;
  }
  if (!n_.selection->TypedServer().empty()) AskForServer();
  else FromDataUpdateServers();
}

// A data update server is asked for fresh client update data; its answer
// or its failure goes on from there.
void CServerChange::FromDataUpdateServers() {
  if (n_.selection->SelectionInitialized() && n_.selection->SelectDataUpdateServer()) {
    if (n_.selection->RequestClientUpdateData()) return;
    Log(L"The client update data could not be asked for");
  }
  AskForServer();
}

// The player may type a server when the client update data asks for one;
// a typed server that failed shows in the field and is forgotten.
void CServerChange::AskForServer() {
  if (!n_.selection->AskLoginUrl()) {
    OfferRetry();
    return;
  }
  n_.box->SetKindBeforePrompt(failedKind_);
  n_.box->Show(lastErrorText_, kBoxServerPrompt, MB_OK, false, kExtraEdit);
  n_.texts->SetEditCaptionString(skin::kStrServerUrlCaption);
  const std::string typed = n_.selection->TypedServer();
  if (!typed.empty()) {
    n_.box->SetEditText(core::AnsiToWide(typed));
    n_.server->DropCustomUrl();
  }
}

void CServerChange::OfferRetry() {
  if (n_.selection->SelectedServer().empty() && !n_.selection->SelectNextServer()) {
    n_.box->SetSavedPage(n_.view->CurrentPage());
    n_.box->OnCancel();
    return;
  }
  n_.server->UseSelectedServer();
  n_.box->Show(lastErrorText_, failedKind_, MB_RETRYCANCEL, true, kExtraNone);
}

void CServerChange::OnClientUpdateData(const std::string& body) {
  if (n_.selection->TakeClientUpdateData(body) && n_.selection->SelectNextServer()) {
    n_.server->UseSelectedServer();
    RestartRequest();
    return;
  }
  FromDataUpdateServers();
}

// As Retry in the request's box, from the page on screen: the licence only
// once the network is up.
void CServerChange::RestartRequest() {
  if (failedKind_ == kBoxRetryLicence &&
      !(context_.runMode.usesNetwork && n_.server->NetworkUp()))
    return;
  n_.update->RetryRequest(failedKind_);
}

}  // namespace logic
