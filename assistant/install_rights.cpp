/*
 * Builds one security descriptor whose DACL holds four inheritable allow entries, then applies it
 * to a folder, a folder tree or a registry key. Build must succeed before Descriptor is passed to
 * SetTreeRights, SetKeyRights or SetFolderRights. The CInstallSecurity object owns the SIDs and
 * the ACL buffer that the descriptor points into, so it must outlive those calls. The tree walk
 * resolves the root's final path once, then expects each child to resolve to that path plus its
 * own name, so entries that lead elsewhere are skipped.
 */
#include "assistant/install_rights.h"

#include "shell/final_path.h"
#include "assistant/install_slots.h"
#include "shell/folder_tree.h"
#include "core/registry.h"
#include "core/text.h"

namespace assistant {

namespace {

// Files and subfolders created later inherit each entry.
const DWORD kInheritToAll = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// Everyone may list the folder and read data (FILE_LIST_DIRECTORY).
const DWORD kEveryoneMask = 1;
// Matches the four AddEntry calls in Build; an extra entry without raising this would leave
// AddAccessAllowedAceEx short of room.
const int kEntryCount = 4;
// Room for the largest SID per entry, so the size never depends on which SIDs are added.
const DWORD kSidRoom = SECURITY_MAX_SID_SIZE;

bool SetDacl(const std::wstring& path, CInstallSecurity& security) {
  return ::SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, security.Descriptor()) !=
         FALSE;
}

}  // namespace

bool CInstallSecurity::Build() {
  // With the usual sizes, 8 + 4 * (12 + 68) = 328 bytes.
  const DWORD size = sizeof(ACL) + kEntryCount * (sizeof(ACCESS_ALLOWED_ACE) + kSidRoom);
  acl_.assign(size, 0);
  if (!::InitializeAcl(reinterpret_cast<PACL>(acl_.data()), size, ACL_REVISION_DS)) return false;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  // The first failing entry stops the chain; SIDs already made stay owned by sids_.
  if (!AddEntry(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, GENERIC_ALL) ||
      !AddEntry(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, GENERIC_ALL) ||
      !AddEntry(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, GENERIC_ALL) ||
      !AddEntry(&world, 1, SECURITY_WORLD_RID, 0, kEveryoneMask))
    return false;
  // The descriptor keeps a pointer into acl_, so the vector must not be resized after this; TRUE
  // marks the DACL present, FALSE marks it not defaulted.
  return ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
         ::SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(acl_.data()),
                                     FALSE);
}

bool CInstallSecurity::AddEntry(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD rid0,
                                DWORD rid1, DWORD mask) {
  // count is the number of sub-authorities: 2 for the BUILTIN aliases, 1 for SYSTEM and World, so
  // the zeros after rid1 are unused.
  PSID sid = nullptr;
  if (!::AllocateAndInitializeSid(authority, count, rid0, rid1, 0, 0, 0, 0, 0, 0, &sid))
    return false;
  // Owned before the ACE is added, so the SID is freed even when adding fails.
  sids_.emplace_back(sid);
  return ::AddAccessAllowedAceEx(reinterpret_cast<PACL>(acl_.data()), ACL_REVISION_DS,
                                 kInheritToAll, mask, sid) != FALSE;
}

namespace {

// Example: folder C:\Games\X resolving to D:\X expects its child data at D:\X\data, and the
// recursion passes that expected path on as the next final folder.
void SetRightsBelow(const std::wstring& folder, const std::wstring& finalFolder,
                    CInstallSecurity& security, bool countFiles, shell::IWorkProgress& progress) {
  shell::ForEachEntry(folder + L"\\*", [&](const WIN32_FIND_DATAW& data) {
    // Returning false ends only this level's listing; each enclosing level stops at its own next
    // entry.
    if (progress.Cancelled()) return false;
    const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Counted before the link check, so skipped files still advance the progress.
    if (!isFolder && countFiles) progress.StepProgress();
    // A link's target lies outside the installation, also where the system
    // does not mark the link (the final path tells).
    const std::wstring path = folder + L"\\" + data.cFileName;
    const std::wstring expected = finalFolder + L"\\" + data.cFileName;
    if (shell::IsLinkEntry(data) || !core::SameTextIgnoringCase(shell::FinalPath(path), expected))
      return true;
    SetDacl(path, security);
    // Only folders that passed the check are entered, so a link is never walked through.
    if (isFolder) SetRightsBelow(path, expected, security, countFiles, progress);
    return true;
  });
}

}  // namespace

void SetTreeRights(const std::wstring& folder, CInstallSecurity& security, bool countFiles,
                   shell::IWorkProgress& progress) {
  // "C:\" (3 characters) is refused; "C:\A" (4) is walked.
  if (progress.Cancelled() || folder.size() < kShortestInstallFolder) return;
  const std::wstring finalFolder = shell::FinalPath(folder);
  // The root folder itself is not changed here; SetFolderRights does that.
  if (!finalFolder.empty()) SetRightsBelow(folder, finalFolder, security, countFiles, progress);
}

bool SetKeyRights(const std::wstring& subkey, CInstallSecurity& security) {
  core::CRegKey key;
  // KEY_ALL_ACCESS includes the WRITE_DAC right that RegSetKeySecurity needs.
  if (!key.Open(HKEY_LOCAL_MACHINE, subkey, KEY_ALL_ACCESS) &&
      !key.Create(HKEY_LOCAL_MACHINE, subkey, KEY_ALL_ACCESS))
    return false;
  // RegSetKeySecurity returns its error instead of setting it, so it is stored as the last error
  // for the caller.
  const LONG result =
      ::RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, security.Descriptor());
  ::SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}

bool SetFolderRights(const std::wstring& folder, CInstallSecurity& security) {
  return SetDacl(folder, security);
}

}  // namespace assistant
