#include "platform/win32/win32_security.h"

#include <aclapi.h>

#include <initializer_list>

namespace qxwin32 {

DWORD MakeProtectedFolderAcl(PACL* acl) {
  *acl = nullptr;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  PSID administrators = nullptr;
  PSID users = nullptr;
  DWORD error = ERROR_SUCCESS;
  if (!AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system) ||
      !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators) ||
      !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0,
                                &users)) {
    error = GetLastError();
  }
  if (error == ERROR_SUCCESS) {
    const struct {
      PSID sid;
      DWORD rights;
    } grants[] = {
        {system, FILE_ALL_ACCESS},
        {administrators, FILE_ALL_ACCESS},
        {users, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
    };
    EXPLICIT_ACCESSA entries[3] = {};
    for (size_t i = 0; i < 3; ++i) {
      entries[i].grfAccessPermissions = grants[i].rights;
      entries[i].grfAccessMode = SET_ACCESS;
      entries[i].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
      entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
      entries[i].Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
      entries[i].Trustee.ptstrName = static_cast<LPSTR>(grants[i].sid);
    }
    error = SetEntriesInAclA(3, entries, nullptr, acl);
  }
  for (PSID sid : {system, administrators, users}) {
    if (sid) FreeSid(sid);
  }
  return error;
}

}  // namespace qxwin32
