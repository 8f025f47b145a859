// Writing distributor values into the slots of a finished launcher file: the
// slots are found in the file's bytes by their markers, sized by the file's
// own slot resources, and patched in a copy of the bytes.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "core/config/slots.h"

namespace core {

// A file loaded for its resources only (no code of it runs); freed with the
// object.
class CDataModule {
 public:
  CDataModule() = default;
  ~CDataModule() { Free(); }
  CDataModule(const CDataModule&) = delete;
  CDataModule& operator=(const CDataModule&) = delete;

  // False (detail in GetLastError) when the file is no loadable image.
  bool Load(const std::wstring& path);
  void Free();
  HMODULE Get() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

// SERVER_URL takes its URLs separated by blanks, a character no URL holds.
constexpr wchar_t kSlotListSeparator = L' ';

// Where one slot lies in a launcher file.
struct SlotPlace {
  size_t offset = 0;  // of the marker
  uint32_t size = 0;  // of the slot resource
};
using SlotPlaces = std::array<SlotPlace, kSlotCount>;

// Finds every slot in image, the bytes of the file that module was loaded
// from: the first occurrence of the marker, which must be the start of the
// slot resource's bytes. False with a message when a slot is missing.
bool FindSlots(const std::string& image, HMODULE module, SlotPlaces* places,
               std::string* error);

// The slot's value as the command line gives it (SERVER_URL: the URLs
// joined by the separator).
std::string SlotText(const std::string& image, Slot slot, const SlotPlace& place);

struct SlotEdit {
  Slot slot;
  std::wstring value;
};

// "NAME=value"; false with a message for an unknown name or no "=".
bool ParseSlotEdit(const std::wstring& argument, SlotEdit* edit, std::string* error);

// Writes each value right after its marker's zero, with its terminating
// zero(s), and zeroes the rest of the slot. Refuses a slot given twice, a
// character outside printable ASCII and a value that does not fit: false,
// one message line per refusal, and image untouched.
bool PatchSlots(std::string* image, const SlotPlaces& places, const std::vector<SlotEdit>& edits,
                std::string* error);

}  // namespace core
