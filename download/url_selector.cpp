// CUrlSelector: initialisation, selection, incoming CUD and custom URLs.
#include "download/url_selector.h"

#include <algorithm>

namespace download {
namespace {

bool Contains(const UrlList& list, const std::string& url) {
  return std::find(list.begin(), list.end(), url) != list.end();
}

}  // namespace

// index counts selections since the list was last depleted. When current is found in the list,
// index 0 keeps current as the first choice and any other index moves to the entry after it,
// wrapping at the end; a current that is not in the list restarts at the front. Tracing A, B, C
// from an empty current gives A (index 1), B (2), C (3); the wrap to A then makes index 4, which
// exceeds the size, so current is cleared, index is reset and false is returned. The next call
// yields A again.
bool SelectNextUrl(const UrlList& list, std::string& current, uint32_t& index) {
  if (list.empty()) {
    index = 0;
    current.clear();
    return false;
  }
  std::string candidate = list.front();
  auto found = current.empty() ? list.end() : std::find(list.begin(), list.end(), current);
  if (found != list.end()) {
    if (index == 0) candidate = current;
    else candidate = ++found == list.end() ? list.front() : *found;
  }
  current = candidate;
  ++index;
  if (index > list.size()) {
    index = 0;
    current.clear();
    return false;
  }
  return true;
}

void CUrlSelector::SetLogCallback(const CudLogCallback& callback) {
  log_ = callback;
  // Logging is on only when a function is given; the object pointer is handed back to that
  // function with each line.
  logging_ = callback.function != nullptr;
}

void CUrlSelector::Log(const std::string& text, bool endOfLine) const {
  if (logging_) log_.function(log_.object, text, endOfLine);
}

void CUrlSelector::LogDashes() const { Log(std::string(80, '-')); }

void CUrlSelector::LogSelection(bool selected, const std::string& url) const {
  // The URL itself is logged only in debug mode.
  Log(!selected ? "list depleted" : debug_ ? url : "OK");
  LogDashes();
}

bool CUrlSelector::Init(const tinyxml2::XMLElement* predefined, const UrlList* serverUrls,
                        const std::wstring& filePath, bool debug) {
  Log("");
  Log("Initializing CUD... ", false);
  debug_ = debug;
  // The face read here is copied into loaded.face and incoming.face, so it decides which face the
  // file and incoming CUD are read with.
  if (predefined) {
    if (!ReadPredefinedFace(predefined, cud_)) {
      Log("failed to parse predefined CUD");
      return false;
    }
    replaceUrls_ = ReadReplaceList(predefined);
  }
  if (serverUrls && !serverUrls->empty()) cud_.loginUrls = *serverUrls;
  // This early failure needs both the configuration and a slot list; otherwise an empty list is
  // rejected only after the file has had its chance to add URLs.
  if (cud_.loginUrls.empty() && predefined && serverUrls) {
    Log("list of predefined server URLs is empty");
    return false;
  }
  Log("OK");

  if (!filePath.empty()) {
    filePath_ = filePath;
    CudData loaded;
    loaded.face = cud_.face;
    if (LoadFile(&loaded, &runtime_)) {
      // Replacements apply to the file's URLs before the merge, so entries replaced or removed by
      // the configuration do not come back from the file.
      if (!replaceUrls_.empty()) {
        Log("Replacing URLs in loaded CUD file... ", false);
        const int count = ApplyReplacements(replaceUrls_, loaded);
        Log(std::to_string(count) + " URLs replaced/removed");
      }
      Log("Updating inner CUD by loaded CUD file... ", false);
      Log(MergeCud(cud_, loaded) ? "URLs updated" : "no new URLs");
    }
  }
  if (cud_.loginUrls.empty()) {
    Log("list of predefined server URLs is empty");
    return false;
  }
  initialized_ = true;
  // Marked as modified so that the first Save writes the file even when nothing changes later.
  modified_ = true;
  if (debug_) Dump("initial CUD data");
  return true;
}

bool CUrlSelector::SelectServerUrl() {
  if (!initialized_) return false;
  LogDashes();
  Log("Selecting server URL: ", false);
  // While a custom URL is being tried, runtime_.selectedUrl holds it and index_ is 0, so selecting
  // now would replace the URL under trial.
  if (!customUrl_.empty()) {
    Log("cannot select while custom URL is set");
    return false;
  }
  const bool selected = SelectNextUrl(cud_.loginUrls, runtime_.selectedUrl, index_);
  LogSelection(selected, runtime_.selectedUrl);
  modified_ = true;
  return selected;
}

// The caller owns the index, so data update selection runs independently of index_ and of the
// server list.
bool CUrlSelector::SelectDataUpdateUrl(uint32_t& index) {
  if (!initialized_) return false;
  LogDashes();
  Log("Selecting update URL: ", false);
  const bool selected = SelectNextUrl(cud_.dataUpdateUrls, updateUrl_, index);
  LogSelection(selected, updateUrl_);
  modified_ = true;
  return selected;
}

bool CUrlSelector::OnCudReceived(const char* text) {
  if (!initialized_) return false;
  Log("CUD data received");
  if (debug_) {
    Log("\n--- incoming CUD data ---");
    Log("");
    Log(text ? text : "");
    Log("\n--- end CUD data ---\n");
  }
  Log("Updating CUD by incoming data... ", false);
  tinyxml2::XMLDocument document;
  CudData incoming;
  incoming.face = cud_.face;
  // Incoming CUD is matched against the face and against the stored country and city in upper
  // case.
  const CudLocation location{UpperAscii(runtime_.country), UpperAscii(runtime_.city)};
  if (!text || document.Parse(text) != tinyxml2::XML_SUCCESS ||
      !ReadMatchingFace(document.RootElement(), incoming, &location)) {
    Log("\nFailed to parse CUD file");
    return false;
  }
  // False covers both data that cannot be parsed and data that adds nothing.
  const bool changed = MergeCud(cud_, incoming);
  Log(changed ? "OK" : "no new URLs");
  if (changed) {
    modified_ = true;
    if (debug_) Dump("current CUD data");
  }
  return changed;
}

bool CUrlSelector::SetCustomUrl(const std::string& url) {
  if (!initialized_) return false;
  LogDashes();
  Log("Setting custom URL: ", false);
  if (url.empty()) {
    Log("URL is empty");
    return false;
  }
  // A URL that is already in the server list is refused rather than tried as a custom one.
  if (Contains(cud_.loginUrls, url)) {
    Log("URL already exist");
    return false;
  }
  runtime_.selectedUrl = url;
  customUrl_ = url;
  // Once DropCustomUrl clears the selection, index 0 makes the next SelectServerUrl start at the
  // first list entry.
  index_ = 0;
  modified_ = true;
  Log(debug_ ? customUrl_ : "OK");
  LogDashes();
  return true;
}

bool CUrlSelector::AcceptCustomUrl() {
  if (!initialized_ || customUrl_.empty()) return false;
  LogDashes();
  Log("Accepting custom server URL... ", false);
  if (Contains(cud_.loginUrls, customUrl_)) {
    customUrl_.clear();
    Log("URL already exist");
    return false;
  }
  cud_.loginUrls.push_back(customUrl_);
  runtime_.selectedUrl = customUrl_;
  // The accepted URL is now the last list entry and counts as one try, so the next SelectServerUrl
  // moves past it and wraps to the first entry.
  index_ = 1;
  customUrl_.clear();
  modified_ = true;
  Log("OK");
  LogDashes();
  if (debug_) Dump("current CUD data");
  return true;
}

void CUrlSelector::DropCustomUrl() {
  if (!initialized_ || customUrl_.empty()) return;
  auto found = std::find(cud_.loginUrls.begin(), cud_.loginUrls.end(), customUrl_);
  if (found != cud_.loginUrls.end()) {
    cud_.loginUrls.erase(found);
    // Removing an entry shrinks the list, so the count drops with it and stays comparable with the
    // list size.
    if (index_ > 0) --index_;
  }
  if (runtime_.selectedUrl == customUrl_) {
    runtime_.selectedUrl.clear();
    // A cleared selection with index 0 makes the next selection start at the front of the list.
    index_ = 0;
  }
  // Clearing the custom URL is itself a change.
  customUrl_.clear();
  modified_ = true;
}

}  // namespace download
