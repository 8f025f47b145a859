// Changing servers after a request gave up its retries, in a fixed order:
// the next server of the list, fresh client update data from the data
// update servers (each tried after the one before failed), a server the
// player types when the client update data asks for one, and at last the
// retry box with the last error; with no server left at all the launcher
// ends as Cancel in that box would.
#pragma once

#include <string>

#include "logic/flow_interfaces.h"
#include "logic/launch_context.h"
#include "logic/message_box.h"
#include "logic/text_items.h"

namespace logic {

// The server selection as the changes need it (the network session).
class IServerSelection {
 public:
  virtual ~IServerSelection() = default;
  // The next server URL of the list; false when the list is depleted or a
  // typed URL is being tried.
  virtual bool SelectNextServer() = 0;
  // The selected server URL (empty when none).
  virtual std::string SelectedServer() const = 0;
  // The typed URL being tried (empty when none).
  virtual std::string TypedServer() const = 0;
  virtual bool SelectionInitialized() const = 0;
  // The next data update URL; false when the list is depleted.
  virtual bool SelectDataUpdateServer() = 0;
  // Asks the selected data update server for fresh client update data.
  virtual bool RequestClientUpdateData() = 0;
  // The client update data asks the player for a server address.
  virtual bool AskLoginUrl() const = 0;
  // Client update data received: true when it changed the servers (it is
  // then saved).
  virtual bool TakeClientUpdateData(const std::string& body) = 0;
};

struct ServerChangeNeighbours {
  ILauncherView* view = nullptr;
  IUpdateControl* update = nullptr;
  IServerChoice* server = nullptr;
  IServerSelection* selection = nullptr;
  ITextItems* texts = nullptr;
  CMessageBox* box = nullptr;
};

class CServerChange : public IServerChanges {
 public:
  explicit CServerChange(LaunchContext& context) : context_(context) {}
  CServerChange(const CServerChange&) = delete;
  CServerChange& operator=(const CServerChange&) = delete;

  void SetNeighbours(const ServerChangeNeighbours& neighbours) { n_ = neighbours; }

  // IServerChanges
  void OnGaveUp(int kind, const std::wstring& text) override;
  void OnClientUpdateDataFailed(const std::wstring& text) override { lastErrorText_ = text; }
  void OnClientUpdateData(const std::string& body) override;
  void OfferRetry() override;

  // The pause after a failed download of the client update data is over:
  // the next data update server is asked.
  void OnClientUpdateDataTimer() { FromDataUpdateServers(); }

 private:
  void FromNextServer();
  void FromDataUpdateServers();
  void AskForServer();
  // The request starts again on the selected server, as Retry in its box.
  void RestartRequest();
  void Log(const std::wstring& text) const { context_.Log(text); }

  LaunchContext& context_;
  ServerChangeNeighbours n_;
  int failedKind_ = 0;  // the request that gave up: licence, manifest or file
  std::wstring lastErrorText_;
};

}  // namespace logic
