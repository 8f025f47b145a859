/*
 * Keeps a copy of the ten folder values from a product's Install subkey, lets callers search and
 * change it, and writes every value back. Read opens key_, so it must succeed before Write; Find
 * and FirstFree work on what Read loaded or SetFolder stored. Folders are compared after
 * NormaliseFolder, without regard to case.
 */
#include "assistant/install_slots.h"

#include <algorithm>

#include "core/text.h"

namespace assistant {

namespace {

// Appended directly to the registry path, hence the leading backslash.
const wchar_t kInstallSubkey[] = L"\\Install";
const size_t kLongestSlotValue = 1023;

}  // namespace

// Example: "\"C:/Games//X\"" becomes C:\Games\X. Each pass removes one backslash of the first
// pair, so three in a row end as one.
std::wstring NormaliseFolder(const std::wstring& folder) {
  std::wstring result;
  for (wchar_t c : folder) {
    if (c == L'"') continue;
    result += c == L'/' ? L'\\' : c;
  }
  size_t at;
  while ((at = result.find(L"\\\\")) != std::wstring::npos) result.erase(at, 1);
  return result;
}

// Example: "Game" and 3 give "Game 3".
std::wstring UninstallKeyName(const std::wstring& fullName, int slot) {
  return fullName + L" " + std::to_wstring(slot);
}

bool CInstallSlots::Read(const std::wstring& regPath, OpenMode mode) {
  // Creating the subkey and setting values are needed because Read creates Install and writes
  // empty values back.
  const REGSAM access = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
  core::CRegKey product;
  // The mode affects only the product key; the Install subkey is always created when missing.
  const bool opened = mode == OpenMode::CreateMissing
                          ? product.Create(HKEY_LOCAL_MACHINE, regPath, access)
                          : product.Open(HKEY_LOCAL_MACHINE, regPath, access);
  if (!opened || !key_.Create(HKEY_LOCAL_MACHINE, regPath + kInstallSubkey, access)) return false;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::wstring name = SlotValueName(slot);
    std::wstring value;
    if (key_.ReadString(name.c_str(), &value, kLongestSlotValue)) {
      folders_[slot] = NormaliseFolder(value);
      continue;
    }
    folders_[slot].clear();
    key_.WriteString(name.c_str(), L"");
  }
  return true;
}

// Empty slots are skipped so that an empty folder never matches a free slot.
int CInstallSlots::Find(const std::wstring& folder) const {
  const std::wstring wanted = NormaliseFolder(folder);
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (!folders_[slot].empty() && core::SameTextIgnoringCase(folders_[slot], wanted)) return slot;
  return -1;
}

int CInstallSlots::FirstFree() const {
  const auto free = std::find_if(folders_.begin(), folders_.end(), [](const std::wstring& f) {
    // Example: a slot holding "C:" (2 characters) counts as free.
    return f.size() < kShortestSlotFolder;
  });
  return free == folders_.end() ? -1 : static_cast<int>(free - folders_.begin());
}

bool CInstallSlots::Write() {
  bool written = true;
  for (int slot = 0; slot < kSlotCount; ++slot)
    written = key_.WriteString(SlotValueName(slot).c_str(), folders_[slot]) && written;
  return written;
}

}  // namespace assistant
