// CLogic and the client update data: the server URLs, the selected server
// and "CUD.dat" beside the installation.
#include "core/text.h"
#include "logic/logic.h"
#include "update/cif_file.h"

namespace logic {
namespace {

// The key of "CUD.dat"; the game client reads the file with the same key.
const char kCudKeyText[] = "7B31F09CE2A85D6B3FC07E91A4D26E58";

// The log's lines end in CR LF; the selector's texts use LF alone.
std::wstring LogText(const std::string& text) {
  std::wstring wide = core::Utf8ToWide(text);
  for (size_t at = wide.find(L'\n'); at != std::wstring::npos; at = wide.find(L'\n', at + 2))
    if (at == 0 || wide[at - 1] != L'\r') wide.insert(at, 1, L'\r');
  return wide;
}

}  // namespace

void CLogic::CudLog(void* logic, const std::string& text, bool endOfLine) {
  static_cast<CLogic*>(logic)->LogLine(LogText(text), endOfLine);
}

// A new built-in configuration starts from its own predefined data: the
// saved file of an older build is discarded first.
bool CLogic::InitClientUpdateData() {
  urlSelector_.SetKeyText(kCudKeyText);
  download::CudLogCallback callback;
  callback.object = this;
  callback.function = &CLogic::CudLog;
  urlSelector_.SetLogCallback(callback);
  update::DiscardStaleCud(installFolder_, config_.configCrc);
  return urlSelector_.Init(config_.Root() ? config_.Root()->FirstChildElement("ClientUpdateData")
                                          : nullptr,
                           &config_.serverUrls, update::InFolder(installFolder_, L"CUD.dat"),
                           config_.debugMode);
}

bool CLogic::SelectServerUrl() { return urlSelector_.SelectServerUrl(); }

// The brand face the client update data serves.
std::string CLogic::ClientUpdateProduct() const { return urlSelector_.Face(); }

void CLogic::StoreClientUpdateData() { urlSelector_.Save(true); }

}  // namespace logic
