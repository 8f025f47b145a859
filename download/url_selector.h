// The client update data and the server selection: the server URLs the
// launcher may use, the data update URLs, the selected URL and the little
// run-time data the game client keeps in "CUD.dat". Initialised from the
// configuration, the SERVER_URL slot and the file; selects one server after
// another as downloads fail; merges CUD sent by a data update server; tries a
// URL the user typed; writes everything back to "CUD.dat", enciphered unless
// in debug mode. Used on the user-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include <tinyxml2.h>

#include "download/cud_data.h"

namespace download {

// Where the selector's log lines go. With endOfLine false the next text
// continues the same line.
struct CudLogCallback {
  void* object = nullptr;
  void (*function)(void* object, const std::string& text, bool endOfLine) = nullptr;
};

// The selection rule shared by the server and the data update lists:
// moves current on by one entry and counts the selections in index; false
// once every entry was tried ("list depleted"), after which the next call
// starts at the first entry again.
bool SelectNextUrl(const UrlList& list, std::string& current, uint32_t& index);

class CUrlSelector {
 public:
  CUrlSelector() = default;
  virtual ~CUrlSelector() = default;
  CUrlSelector(const CUrlSelector&) = delete;
  CUrlSelector& operator=(const CUrlSelector&) = delete;

  // The key of "CUD.dat" as hexadecimal digits; the text is not copied.
  void SetKeyText(const char* keyText) { keyText_ = keyText; }
  void SetLogCallback(const CudLogCallback& callback);

  // predefined: the configuration's "ClientUpdateData" (may be null);
  // serverUrls: the SERVER_URL slot's list, replacing the configuration's
  // login list when not empty (may be null); filePath: "CUD.dat" (empty:
  // none). False when the configuration's face cannot be read or no server
  // URL is left.
  bool Init(const tinyxml2::XMLElement* predefined, const UrlList* serverUrls,
            const std::wstring& filePath, bool debug);
  // The next server URL into SelectedUrl(); false when the list is depleted
  // or a custom URL is being tried.
  bool SelectServerUrl();
  // The next data update URL into UpdateUrl(), with the caller's own index.
  bool SelectDataUpdateUrl(uint32_t& index);
  // The body of a CUD download (zero-terminated); true when the CUD changed.
  bool OnCudReceived(const char* text);
  // A URL the user typed becomes the selection while it is tried.
  bool SetCustomUrl(const std::string& url);
  // The custom URL worked: it joins the server list.
  bool AcceptCustomUrl();
  // The custom URL failed: it is forgotten.
  void DropCustomUrl();
  // Writes "CUD.dat"; with merge, the location and the last good URL the
  // game client wrote meanwhile are kept. False when nothing was modified.
  bool Save(bool merge);
  // The written document between title lines, in the log.
  void Dump(const std::string& title);

  const CudData& Cud() const { return cud_; }
  const ReplaceList& ReplaceUrls() const { return replaceUrls_; }
  const CudRuntimeData& Runtime() const { return runtime_; }
  const std::string& Face() const { return cud_.face; }
  bool AskLoginUrl() const { return cud_.askLoginUrl; }
  const std::string& SelectedUrl() const { return runtime_.selectedUrl; }
  const std::string& UpdateUrl() const { return updateUrl_; }
  const std::string& CustomUrl() const { return customUrl_; }
  uint32_t Index() const { return index_; }
  bool Initialized() const { return initialized_; }
  bool Modified() const { return modified_; }

 private:
  void Log(const std::string& text, bool endOfLine = true) const;
  void LogDashes() const;
  void LogSelection(bool selected, const std::string& url) const;
  bool LoadFile(CudData* cud, CudRuntimeData* runtime);
  bool ReadFileDocument(tinyxml2::XMLDocument& document);
  bool EncodeFile(const std::string& plain, std::string& bytes) const;

  CudData cud_;
  ReplaceList replaceUrls_;
  CudRuntimeData runtime_;
  std::string updateUrl_;
  std::string customUrl_;
  uint32_t index_ = 0;
  std::wstring filePath_;
  const char* keyText_ = "";
  bool initialized_ = false;
  bool debug_ = false;
  bool modified_ = false;
  bool logging_ = false;
  CudLogCallback log_;
};

}  // namespace download
