/*
 * Unpacks a whole in-memory RAR archive through CRarReader into a map from entry name to bytes,
 * and hands out copies by name. Load keeps calling RarNext until an empty current name marks the
 * end. Load stores names as the reader gives them, while both GetFile overloads first pass the
 * requested name through NormaliseName.
 */
#include "core/archive/archive_helper_rar.h"

#include <cstring>
#include <memory>

#include "core/archive/rar_reader.h"
#include "core/archive/simple_read_stream.h"

namespace core {

bool CArchiveHelperRar::Load(const void* bytes, size_t length) {
  files_.clear();
  // The memory stream takes a 32-bit length, so larger buffers are refused.
  if (!bytes || length == 0 || length > static_cast<size_t>(INT32_MAX)) return false;
  std::unique_ptr<ISimpleReadStream> stream(
      new (std::nothrow) CSimpleMemReadStream(bytes, static_cast<int32_t>(length)));
  if (!stream) return false;
  CRarReader reader;
  if (!reader.RarOpen(std::move(stream))) return false;
  while (reader.RarNext()) {
    const std::string& name = reader.currentName;
    // An empty name after a successful RarNext is the end of the archive, and the only way Load
    // returns true.
    if (name.empty()) return true;
    // Folder entries end in a backslash and hold no data.
    if (name.back() == '\\') continue;
    const uint8_t* data = reader.currentData.Data();
    try {
      // operator[] lets a repeated name take the last data; if the copy cannot be allocated, the
      // half-made entry is removed.
      std::vector<uint8_t>& stored = files_[name];
      stored.assign(data, data + reader.currentData.Size());
    } catch (const std::bad_alloc&) {
      files_.erase(name);
      return false;
    }
  }
  // RarNext failing means a damaged entry or a read failure; the entries stored before it stay in
  // files_.
  return false;
}

bool CArchiveHelperRar::GetFile(const std::string& name, uint8_t** bytes,
                                uint32_t* length) const {
  if (!bytes || !length) return false;
  auto it = files_.find(NormaliseName(name));
  if (it == files_.end() || it->second.size() > UINT32_MAX) return false;
  const std::vector<uint8_t>& data = it->second;
  // One byte is allocated for an empty file, so the caller always gets a block to delete[].
  uint8_t* copy = new (std::nothrow) uint8_t[data.empty() ? 1 : data.size()];
  if (!copy) return false;
  if (!data.empty()) std::memcpy(copy, data.data(), data.size());
  // The old block is freed only after the new copy exists, so a failed allocation leaves *bytes
  // and *length as they were.
  delete[] *bytes;
  *bytes = copy;
  *length = static_cast<uint32_t>(data.size());
  return true;
}

bool CArchiveHelperRar::GetFile(const std::string& name, std::vector<uint8_t>& bytes) const {
  auto it = files_.find(NormaliseName(name));
  if (it == files_.end()) return false;
  try {
    // A copy that cannot be allocated becomes false instead of an exception.
    bytes = it->second;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::string CArchiveHelperRar::NormaliseName(const std::string& name) {
  std::vector<std::string> segments;
  size_t start = 0;
  for (;;) {
    size_t end = name.find('\\', start);
    std::string segment = name.substr(start, end == std::string::npos ? end : end - start);
    // Example: "a\..\..\b" pushes "a", the first ".." pops it, the second finds nothing to pop,
    // and "b" remains, giving "b".
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else {
      segments.push_back(segment);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string result;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) result += '\\';
    result += segments[i];
  }
  // Leading backslashes leave empty first segments that join back as backslashes; they are cut
  // here, and a name of only backslashes gives an empty string.
  size_t skip = result.find_first_not_of('\\');
  return skip == std::string::npos ? std::string() : result.substr(skip);
}

}  // namespace core
