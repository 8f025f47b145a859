// CUrlSelector: "CUD.dat" loaded, saved and dumped. The file is enciphered
// with the selector's key unless written in debug mode; a plain file is read
// either way.
#include <windows.h>

#include <cstring>

#include "core/buffer.h"
#include "core/cipher.h"
#include "core/file.h"
#include "download/url_selector.h"

namespace download {
namespace {

// The file is a few kilobytes; anything much larger is not ours.
const unsigned long long kMaxCudFile = 16u << 20;

const char kPlainStart[] = "<Client";

void ReadRuntimeData(const tinyxml2::XMLElement* root, CudRuntimeData& runtime) {
  if (const tinyxml2::XMLElement* location = root->FirstChildElement("Location")) {
    if (const char* country = location->Attribute("country")) runtime.country = country;
    if (const char* city = location->Attribute("city")) runtime.city = city;
  }
  if (const tinyxml2::XMLElement* selected = root->FirstChildElement("SelectedURL"))
    runtime.selectedUrl = selected->GetText() ? selected->GetText() : "";
  if (const tinyxml2::XMLElement* good = root->FirstChildElement("LastKnownGoodURL"))
    runtime.lastKnownGoodUrl = good->GetText() ? good->GetText() : "";
}

// Takes the file's value when it is not empty and differs.
bool TakeFromFile(std::string& value, const std::string& fromFile) {
  if (fromFile.empty() || fromFile == value) return false;
  value = fromFile;
  return true;
}

}  // namespace

bool CUrlSelector::ReadFileDocument(tinyxml2::XMLDocument& document) {
  std::string bytes;
  if (!core::ReadWholeFile(filePath_, bytes, kMaxCudFile)) {
    Log("cannot open CUD file");
    return false;
  }
  core::CBuffer plain;
  const bool enciphered = bytes.compare(0, sizeof kPlainStart - 1, kPlainStart) != 0;
  core::CCipher cipher;
  if (enciphered && !bytes.empty() &&
      cipher.Decrypt(keyText_, bytes.data(), static_cast<uint32_t>(bytes.size()), plain)) {
    bytes.assign(reinterpret_cast<const char*>(plain.Data()), plain.Size());
  }
  if (document.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS ||
      !document.RootElement()) {
    Log("failed to parse CUD file");
    return false;
  }
  return true;
}

bool CUrlSelector::LoadFile(CudData* cud, CudRuntimeData* runtime) {
  Log("Loading CUD file... ", false);
  tinyxml2::XMLDocument document;
  if (!ReadFileDocument(document)) return false;
  const tinyxml2::XMLElement* root = document.RootElement();
  if (cud && !ReadMatchingFace(root, *cud, nullptr)) {
    Log("failed to parse CUD file");
    return false;
  }
  if (runtime) ReadRuntimeData(root, *runtime);
  Log("OK");
  return true;
}

bool CUrlSelector::EncodeFile(const std::string& plain, std::string& bytes) const {
  if (debug_) {
    bytes = plain;
    return true;
  }
  core::CBuffer cipherText;
  core::CCipher cipher;
  if (!cipher.Encrypt(keyText_, plain.data(), static_cast<uint32_t>(plain.size()), cipherText))
    return false;
  bytes.assign(reinterpret_cast<const char*>(cipherText.Data()), cipherText.Size());
  return true;
}

bool CUrlSelector::Save(bool merge) {
  if (!initialized_ || filePath_.empty()) return false;
  Log("Saving CUD file... ", false);
  if (!modified_) {
    Log("not modified");
    return false;
  }
  if (merge) {
    Log("need to merge RTD");
    CudRuntimeData fromFile;
    fromFile.country.clear();
    fromFile.city.clear();
    if (LoadFile(nullptr, &fromFile)) {
      Log("Updating RTD... ", false);
      bool updated = TakeFromFile(runtime_.lastKnownGoodUrl, fromFile.lastKnownGoodUrl);
      updated = TakeFromFile(runtime_.country, fromFile.country) || updated;
      updated = TakeFromFile(runtime_.city, fromFile.city) || updated;
      Log(updated ? "RTD updated" : "no new RTD");
    }
  }
  std::string plain;
  if (!WriteCudDocument(cud_, runtime_, plain)) {
    Log("CUD not initialized properly");
    return false;
  }
  std::string bytes;
  if (!EncodeFile(plain, bytes)) {
    Log("CUD file writing failed");
    return false;
  }
  if (bytes.size() < plain.size()) {
    Log("CUD file writing failed");
    return false;
  }
  if (!core::ReplaceWholeFile(filePath_, bytes.data(), bytes.size())) {
    Log("cannot open CUD file for writing");
    return false;
  }
  modified_ = false;
  Log("OK");
  return true;
}

void CUrlSelector::Dump(const std::string& title) {
  std::string text;
  WriteCudDocument(cud_, runtime_, text);
  Log("\n--- " + title + " ---\n", false);
  Log(text, false);
  Log("\n--- end CUD data ---\n");
}

}  // namespace download
