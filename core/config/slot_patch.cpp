/*
 * Patches distributor values into a launcher file's bytes. CDataModule loads the file for its
 * resources, FindSlots matches each slot resource to the bytes of the same file, ParseSlotEdit
 * turns "NAME=value" arguments into edits, and PatchSlots encodes and writes them. The places from
 * FindSlots must come from the same image that PatchSlots later edits, since writes go to their
 * offsets. Patched bytes keep each slot's length, so the file size and every offset stay
 * unchanged.
 */
#include "core/config/slot_patch.h"

#include <cstdio>
#include <cstring>

#include "core/text.h"

namespace core {
namespace {

std::string SlotName(Slot slot) { return WideToUtf8(GetSlotInfo(slot).typeName); }

std::string Number(size_t n) { return std::to_string(static_cast<unsigned long long>(n)); }

// The bytes that go after the marker's zero: the text and its zero; for
// SERVER_URL each URL with its zero and an empty text ending the list.
bool EncodeValue(Slot slot, const std::wstring& value, std::string* bytes, std::string* error) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    const wchar_t c = value[i];
    // Only 0x20 to 0x7E pass; the position is 1-based, so a tab first in the value is reported as
    // character 1 (U+0009).
    if (c < 0x20 || c > 0x7E) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      *error = SlotName(slot) + ": character " + Number(i + 1) + " of the value (" + code +
               ") is not printable ASCII";
      return false;
    }
    text += static_cast<char>(c);
  }
  bytes->clear();
  if (slot != SERVER_URL) {
    *bytes = text + '\0';
    return true;
  }
  const char separator = static_cast<char>(kSlotListSeparator);
  size_t from = 0;
  // The <= lets the last piece be handled too; runs of blanks make empty pieces, which are
  // skipped. "a  b" encodes as a, zero, b, zero and the closing zero: 5 bytes.
  while (from <= text.size()) {
    size_t end = text.find(separator, from);
    if (end == std::string::npos) end = text.size();
    if (end > from) *bytes += text.substr(from, end - from) + '\0';
    from = end + 1;
  }
  *bytes += '\0';
  return true;
}

}  // namespace

bool CDataModule::Load(const std::wstring& path) {
  Free();
  // A bare file name would be looked up along the DLL search path, where
  // the tool's own folder comes first: a launcher beside the tool would be
  // read instead of the file named. The full path loads exactly that file.
  wchar_t full[MAX_PATH * 4];
  const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
  // GetFullPathNameW returns the needed size, counting the zero, when the buffer is too small, so
  // a length at or above the buffer size means the path did not fit.
  if (length == 0 || length >= MAX_PATH * 4) return false;
  // Loaded as a data file and image resource, the file's resources can be read while none of its
  // code runs.
  module_ = ::LoadLibraryExW(full, nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return module_ != nullptr;
}

void CDataModule::Free() {
  if (module_) ::FreeLibrary(module_);
  module_ = nullptr;
}

bool FindSlots(const std::string& image, HMODULE module, SlotPlaces* places,
               std::string* error) {
  for (int s = 0; s < kSlotCount; ++s) {
    const Slot slot = static_cast<Slot>(s);
    const SlotInfo& info = GetSlotInfo(slot);
    const std::string marker = SlotMarker(slot);
    uint32_t size = 0;
    const uint8_t* bytes = ReadSlot(info.typeName, info.id, &size, module);
    if (!bytes) {
      *error = "no " + SlotName(slot) + " slot resource (id " + Number(info.id) + ")";
      return false;
    }
    // The resource must hold at least the marker and its zero; this also keeps the start and room
    // computed in PatchSlots inside the slot.
    if (size < marker.size() + 1 || std::memcmp(bytes, marker.data(), marker.size()) != 0 ||
        bytes[marker.size()] != 0) {
      *error = "the " + SlotName(slot) + " resource does not start with its marker";
      return false;
    }
    const size_t at = image.find(marker);
    if (at == std::string::npos) {
      *error = "no " + SlotName(slot) + " marker in the file";
      return false;
    }
    // The size check keeps memcmp inside the image; only the first occurrence of the marker is
    // considered, so an earlier copy of it not followed by the resource bytes makes this fail.
    if (image.size() - at < size || std::memcmp(image.data() + at, bytes, size) != 0) {
      *error = "the first " + SlotName(slot) + " marker in the file is not its slot resource";
      return false;
    }
    (*places)[s] = SlotPlace{at, size};
  }
  return true;
}

std::string SlotText(const std::string& image, Slot slot, const SlotPlace& place) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(image.data()) + place.offset;
  const std::string marker = SlotMarker(slot);
  if (slot != SERVER_URL) return SlotValueOf(bytes, place.size, marker);
  std::string text;
  for (const std::string& url : SlotValueList(bytes, place.size, marker)) {
    if (!text.empty()) text += static_cast<char>(kSlotListSeparator);
    text += url;
  }
  return text;
}

bool ParseSlotEdit(const std::wstring& argument, SlotEdit* edit, std::string* error) {
  // Split at the first "=", so the value may itself hold "="; the name must equal a slot's type
  // name exactly.
  const size_t equals = argument.find(L'=');
  if (equals == std::wstring::npos) {
    *error = "\"" + WideToUtf8(argument) + "\" is not NAME=value";
    return false;
  }
  const std::wstring name = argument.substr(0, equals);
  for (int s = 0; s < kSlotCount; ++s) {
    if (name == GetSlotInfo(static_cast<Slot>(s)).typeName) {
      edit->slot = static_cast<Slot>(s);
      edit->value = argument.substr(equals + 1);
      return true;
    }
  }
  std::string names;
  for (int s = 0; s < kSlotCount; ++s)
    names += (s ? ", " : "") + SlotName(static_cast<Slot>(s));
  *error = "unknown slot name \"" + WideToUtf8(name) + "\" (the slots are " + names + ")";
  return false;
}

bool PatchSlots(std::string* image, const SlotPlaces& places, const std::vector<SlotEdit>& edits,
                std::string* error) {
  // Edits go to a copy so that a refusal anywhere leaves image as it was, while every refusal is
  // still collected for the message.
  std::string patched = *image;
  std::string refusals;
  bool given[kSlotCount] = {};
  for (const SlotEdit& edit : edits) {
    std::string bytes, refusal;
    const SlotPlace& place = places[edit.slot];
    // From the byte after the marker's zero to the end; the terminating
    // zero may be the slot's last byte, which stays zero either way.
    const size_t start = place.offset + SlotMarker(edit.slot).size() + 1;
    const size_t room = place.offset + place.size - start;
    if (given[edit.slot]) {
      refusal = SlotName(edit.slot) + ": given more than once";
    } else if (EncodeValue(edit.slot, edit.value, &bytes, &refusal) && bytes.size() > room) {
      refusal = SlotName(edit.slot) + ": the value of " + Number(edit.value.size()) +
                " characters does not fit: it takes " + Number(bytes.size()) +
                " bytes with its terminating zero" + (edit.slot == SERVER_URL ? "s" : "") +
                ", the slot has room for " + Number(room) + " bytes";
    }
    // Set even on a refusal, so a third or later occurrence of the slot is refused too.
    given[edit.slot] = true;
    if (!refusal.empty()) {
      refusals += (refusals.empty() ? "" : "\n") + refusal;
      continue;
    }
    // Padding to room makes replace swap equal lengths and zeroes what an older, longer value left
    // behind.
    bytes.resize(room, '\0');
    patched.replace(start, room, bytes);
  }
  if (!refusals.empty()) {
    *error = refusals;
    return false;
  }
  image->swap(patched);
  return true;
}

}  // namespace core
