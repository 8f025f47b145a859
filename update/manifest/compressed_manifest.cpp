#include "update/manifest/compressed_manifest.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "core/archive/rar_reader.h"
#include "core/archive/simple_read_stream.h"
#include "update/archive/zip_file.h"

namespace update {

const char kManifestEntryName[] = "update.xml";
const char kManifestFileName[] = "update.rxml";

namespace {

bool ExtractRar(std::unique_ptr<core::ISimpleReadStream> stream, const std::string& entryName,
                std::string* text) {
  core::CRarReader reader;
  if (!reader.RarOpen(std::move(stream))) return false;
  const core::CBuffer* data = reader.RarFind(entryName);
  if (!data) return false;
  text->assign(reinterpret_cast<const char*>(data->Data()), data->Size());
  return true;
}

// The entry grows with the bytes it really unpacks: the size it declares
// is untrusted and may belong to a method that is never unpacked at all.
bool ExtractZip(std::unique_ptr<core::ISimpleReadStream> stream, const std::string& entryName,
                std::string* text) {
  CZipFile zip;
  int32_t index = -1;
  if (zip.Open(std::move(stream)) != ZIP_OK || zip.Find(entryName, &index) != ZIP_OK) return false;
  std::string data;
  const ZipSink append = [&data](const uint8_t* bytes, uint32_t length) {
    data.append(reinterpret_cast<const char*>(bytes), length);
    return true;
  };
  if (zip.ExtractTo(index, append) != ZIP_OK) return false;
  *text = std::move(data);
  return true;
}

}  // namespace

bool ExtractManifest(const void* bytes, size_t length, const std::string& entryName,
                     std::string* text) {
  if (!bytes || length == 0 || length > 0x7FFFFFFF) return false;
  auto stream = std::make_unique<core::CSimpleMemReadStream>(bytes, static_cast<int32_t>(length));
  if (length > 3 && std::memcmp(bytes, "Rar!", 4) == 0)
    return ExtractRar(std::move(stream), entryName, text);
  return ExtractZip(std::move(stream), entryName, text);
}

}  // namespace update
