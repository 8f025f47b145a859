/*
 * Tells whether the process token belongs to the built-in Administrators group, by building that
 * group's SID and testing membership against it.
 */
#include "core/elevation.h"

#include <windows.h>

#include "core/handle.h"

namespace core {

bool IsAdministrator() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                  0, 0, 0, 0, 0, 0, &administrators))
    return false;
  // From here on, every return, including a failed membership check, frees the SID.
  CScopedSid owner(administrators);
  BOOL member = FALSE;
  if (!::CheckTokenMembership(nullptr, administrators, &member)) return false;
  return member != FALSE;
}

}  // namespace core
