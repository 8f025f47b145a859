// The rights an installation gets so that the launcher, running without
// administrator rights, can update it: full access for Administrators,
// Users and SYSTEM and list access for Everyone, inherited by everything
// below, on the installation folder tree and on the product's two registry
// keys.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/work_progress.h"
#include "core/handle.h"

namespace assistant {

class CInstallSecurity {
 public:
  CInstallSecurity() = default;
  CInstallSecurity(const CInstallSecurity&) = delete;
  CInstallSecurity& operator=(const CInstallSecurity&) = delete;

  // Builds the absolute descriptor with its four-entry DACL. False (detail
  // in GetLastError) when a SID, the list or the descriptor cannot be made.
  bool Build();
  // The descriptor, owned by this object; valid after Build succeeded.
  PSECURITY_DESCRIPTOR Descriptor() { return &descriptor_; }

 private:
  bool AddEntry(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD rid0, DWORD rid1,
                DWORD mask);

  std::vector<core::CScopedSid> sids_;
  std::vector<BYTE> acl_;  // the DACL, sized for the four entries
  SECURITY_DESCRIPTOR descriptor_ = {};
};

// Gives every entry below folder the descriptor's DACL, counting files on
// progress when countFiles. Links are neither changed nor entered; failures
// of single entries are left. Nothing for paths of 3 characters or fewer;
// stops when the work is cancelled.
void SetTreeRights(const std::wstring& folder, CInstallSecurity& security, bool countFiles,
                   shell::IWorkProgress& progress);

// Opens (or creates) HKEY_LOCAL_MACHINE\<subkey> and gives it the
// descriptor's DACL. False (detail in GetLastError) when either step fails.
bool SetKeyRights(const std::wstring& subkey, CInstallSecurity& security);

// Gives folder itself the descriptor's DACL. False (detail in GetLastError)
// when the system refuses.
bool SetFolderRights(const std::wstring& folder, CInstallSecurity& security);

}  // namespace assistant
