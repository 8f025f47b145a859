// The list of up to ten installations of one product under
// HKEY_LOCAL_MACHINE\<registry path>\Install ("Directory", "Directory1" to
// "Directory9"), and the names an installation is registered and shown
// under, which carry its slot number.
#pragma once

#include <array>
#include <string>

#include "core/install_slot_names.h"
#include "core/registry.h"

namespace assistant {

const int kSlotCount = 10;
// A slot whose value is shorter than this is free.
const size_t kShortestSlotFolder = 3;
// Folders shorter than this ("C:\" and less) are never installations.
const size_t kShortestInstallFolder = 4;

// Double quotes removed, '/' turned into '\', doubled backslashes collapsed.
std::wstring NormaliseFolder(const std::wstring& folder);
using core::SlotValueName;
using core::ShownName;
// The uninstall entry's key name: "<full name> <slot>".
std::wstring UninstallKeyName(const std::wstring& fullName, int slot);

class CInstallSlots {
 public:
  enum class OpenMode { ExistingOnly, CreateMissing };

  // Opens HKEY_LOCAL_MACHINE\<regPath>\Install and reads the ten values; a
  // value that is missing, not a string, or longer than 1023 characters
  // reads as empty and is written back as an empty REG_SZ. ExistingOnly
  // fails when HKEY_LOCAL_MACHINE\<regPath> does not exist. False (detail in
  // GetLastError) when the keys cannot be opened.
  bool Read(const std::wstring& regPath, OpenMode mode);
  // The slot holding folder (compared normalised, without regard to case),
  // or -1.
  int Find(const std::wstring& folder) const;
  // The first free slot, or -1.
  int FirstFree() const;
  const std::wstring& Folder(int slot) const { return folders_[slot]; }
  void SetFolder(int slot, const std::wstring& folder) { folders_[slot] = folder; }
  // Writes all ten values; false when one cannot be written.
  bool Write();

 private:
  core::CRegKey key_;
  std::array<std::wstring, kSlotCount> folders_;
};

}  // namespace assistant
