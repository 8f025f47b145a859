/*
 * Holds one language's texts, read from a little-endian byte image. The image is a 32-bit string
 * count, a 32-bit word that must be zero, then for each string a 32-bit length and that many UTF-8
 * bytes. Load keeps each string in its own zero-terminated buffer, Utf8 hands out pointers into
 * these buffers and GetString converts one to a wide string. The constructor also makes a C
 * runtime locale and an LCID from the locale name.
 */
#include "skin/localisation/launcher_lang.h"

#include <new>
#include <utility>

#include "core/archive/simple_read_stream.h"
#include "core/text.h"

namespace skin {
namespace {

// Reads exactly count bytes, or nothing when fewer remain: the memory
// stream itself pads a short read with zeros.
bool ReadExact(core::CSimpleMemReadStream& stream, void* buffer, uint32_t count) {
  // The remaining bytes are compared first so that a short stream fails instead of being padded; a
  // zero count succeeds without reading.
  if (static_cast<uint32_t>(stream.Size() - stream.Tell()) < count) return false;
  return count == 0 || stream.Read(buffer, static_cast<int32_t>(count));
}

bool ReadUint32(core::CSimpleMemReadStream& stream, uint32_t* value) {
  uint8_t bytes[4];
  if (!ReadExact(stream, bytes, sizeof bytes)) return false;
  *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

}  // namespace

CLauncherLang::CLauncherLang(std::string longName, std::string code, std::string localeName,
                             int id)
    : longName_(std::move(longName)),
      code_(std::move(code)),
      localeName_(std::move(localeName)),
      id_(id) {
  // Without a locale name, no locale or LCID is made.
  if (localeName_.empty()) return;
  locale_.reset(_create_locale(LC_ALL, localeName_.c_str()));
  lcid_ = ::LocaleNameToLCID(core::Utf8ToWide(localeName_).c_str(), 0);
}

CLauncherLang::~CLauncherLang() = default;

bool CLauncherLang::Load(const uint8_t* bytes, size_t length) {
  strings_.clear();
  if (!bytes || length > static_cast<size_t>(INT32_MAX)) return false;
  core::CSimpleMemReadStream stream(bytes, static_cast<int32_t>(length));
  uint32_t count = 0, reserved = 0;
  bool ok = ReadUint32(stream, &count) && ReadUint32(stream, &reserved) && reserved == 0 &&
            count != 0;
  // Every string takes at least its 4-byte length, so the data bounds the
  // count before anything is reserved for it.
  ok = ok && count <= static_cast<uint32_t>(stream.Size() - stream.Tell()) / 4;
  try {
    if (ok) strings_.reserve(count);
    for (uint32_t i = 0; ok && i < count; ++i) {
      Text text;
      ok = ReadUint32(stream, &text.length) &&
           text.length <= static_cast<uint32_t>(stream.Size() - stream.Tell());
      if (!ok) break;
      // One extra byte holds the terminator, summed in size_t.
      text.bytes.reset(new char[text.length + size_t{1}]);
      ok = ReadExact(stream, text.bytes.get(), text.length);
      text.bytes[text.length] = '\0';
      strings_.push_back(std::move(text));
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  stream.Close();
  // Any failure leaves no strings at all, never a partial table.
  if (!ok) strings_.clear();
  return ok;
}

const char* CLauncherLang::Utf8(int index, uint32_t* length) const {
  if (index < 0 || static_cast<size_t>(index) >= strings_.size()) return nullptr;
  const Text& text = strings_[static_cast<size_t>(index)];
  if (length) *length = text.length;
  // The pointer stays valid until the next Load or destruction, since each buffer is owned
  // separately from the vector.
  return text.bytes.get();
}

std::wstring CLauncherLang::GetString(int index) const {
  uint32_t length = 0;
  const char* text = Utf8(index, &length);
  // Converts exactly length bytes, so an embedded zero byte does not cut the text short.
  return text ? core::Utf8ToWide(std::string(text, length)) : std::wstring();
}

}  // namespace skin
