// The launcher's network: the transport thread with its internet session,
// the downloader on it, and the client update data with the selected
// server ("CUD.dat" in the installation folder).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "download/downloader.h"
#include "download/downloader_notify.h"
#include "download/url_selector.h"
#include "logic/flow_interfaces.h"
#include "logic/language_switch.h"
#include "logic/launch_context.h"
#include "logic/server_change.h"
#include "net/net_transport.h"

namespace logic {

class CNetworkSession : public download::IDownloaderNotify,
                        public IUpdateRequests,
                        public IServerData,
                        public IServerChoice,
                        public IServerSelection,
                        public ILanguageNetwork {
 public:
  // updates receives the update run's answers; both outlive the session.
  CNetworkSession(LaunchContext& context, IUpdateDownloadNotify& updates);
  ~CNetworkSession() override;
  CNetworkSession(const CNetworkSession&) = delete;
  CNetworkSession& operator=(const CNetworkSession&) = delete;

  // The client update data from the configuration, the slot's servers and
  // the saved file (discarded first when the built-in configuration
  // changed). False when it cannot be read.
  bool InitClientUpdateData();
  // The brand face the client update data serves.
  std::string ClientUpdateProduct() const { return urlSelector_.Face(); }
  // The header line the launcher identifies itself with to the servers.
  void SetUserAgentHeader(const std::string& header) { userAgentHeader_ = header; }
  // Where the licence text goes once it arrived, and where the boxes of
  // failed downloads show; both outlive the session.
  void SetInstall(IInstallControl* install) { install_ = install; }
  void SetView(ILauncherView* view) { view_ = view; }
  // The assistant that installs the Windows runtime update.
  void SetAssistant(IAssistantRunner* assistant) { assistant_ = assistant; }
  // Where the client update data goes, and its failures.
  void SetServerChanges(IServerChanges* changes) { changes_ = changes; }
  // The Windows runtime update package from url; its progress shows on the
  // download page.
  bool DownloadRuntimeUpdate(const std::string& url);
  // A typed server address answered: it becomes a server of the list.
  void AcceptCustomUrl() { urlSelector_.AcceptCustomUrl(); }

  // Starts the transport (within 5000 ms), opens its session and attaches
  // the downloader, whose finished requests are posted to window. True
  // when the network is up (also when it already was).
  bool Start(HWND window);
  // Detaches the downloader and stops the transport, 5000 ms each.
  void Stop();
  bool IsUp() const { return transport_ != nullptr; }

  // The dialog's messages from the transport and the downloader.
  void OnDownloadComplete(LPARAM request);
  void OnDownloadProgress(WPARAM kind, LPARAM value);

  // IUpdateRequests
  bool RequestManifest(const std::string& path) override;
  bool RequestLicence() override;
  bool RequestRange(const std::string& path, uint32_t from, uint32_t count) override;
  void MoveToServer(const std::string& serverUrl) override;
  void SetVersionArg(const std::string& version) override;

  // IServerData
  std::string SelectedUrl() const override { return urlSelector_.SelectedUrl(); }
  void StoreClientUpdateData() override { urlSelector_.Save(true); }

  // IServerChoice
  bool NetworkUp() const override { return IsUp(); }
  bool SetCustomUrl(const std::string& url) override { return urlSelector_.SetCustomUrl(url); }
  void DropCustomUrl() override { urlSelector_.DropCustomUrl(); }
  void UseSelectedServer() override;

  // IServerSelection
  bool SelectNextServer() override { return urlSelector_.SelectServerUrl(); }
  std::string SelectedServer() const override { return urlSelector_.SelectedUrl(); }
  std::string TypedServer() const override { return urlSelector_.CustomUrl(); }
  bool SelectionInitialized() const override { return urlSelector_.Initialized(); }
  bool SelectDataUpdateServer() override { return urlSelector_.SelectDataUpdateUrl(dataIndex_); }
  bool RequestClientUpdateData() override;
  bool AskLoginUrl() const override { return urlSelector_.AskLoginUrl(); }
  bool TakeClientUpdateData(const std::string& body) override;

  // ILanguageNetwork
  void SetDownloaderLanguage(const std::string& code) override;
  // The licence text in the chosen language, from the configured path.
  void DownloadLicense() override;

  // IDownloaderNotify: the update run's answers go to it.
  void OnCudData(const core::CBuffer& response) override;
  void OnKbProgress(uint32_t received, uint32_t size) override;
  void OnKbData(const core::CBuffer& response) override;
  void OnLicenseData(const core::CBuffer& response) override;
  void OnUpdateXmlData(const core::CBuffer& response) override;
  void OnUpdateBlock(core::CBuffer& block) override;
  void OnUpdatePart(const core::CBuffer& response, bool failed) override;
  void ItemDone() override {}
  void OnUpdateProgress(uint32_t bytes, int flag) override;
  void OnJob6Done() override;
  void OnDownloadFailed(int32_t job, uint32_t errorCode, int32_t status,
                        const std::string& answer) override;

 private:
  static void CudLog(void* session, const std::string& text, bool endOfLine);
  // The licence request was answered: a manifest that waited for it goes.
  void EndLicenceRequest();

  LaunchContext& context_;
  IUpdateDownloadNotify& updates_;
  IInstallControl* install_ = nullptr;
  ILauncherView* view_ = nullptr;
  IAssistantRunner* assistant_ = nullptr;
  IServerChanges* changes_ = nullptr;
  uint32_t dataIndex_ = 0;  // of the data update servers tried
  bool licencePending_ = false;  // the licence request has not been answered
  std::string waitingManifest_;  // the manifest asked for meanwhile
  download::CUrlSelector urlSelector_;
  std::string userAgentHeader_;
  // The transport thread with its internet session, while the network is up.
  std::unique_ptr<NetEx::CNetTransport> transport_;
  // The transport's one client, attached while the network is up.
  std::unique_ptr<download::CDownloader> downloader_;
};

}  // namespace logic
