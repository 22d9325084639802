#pragma once
#include <cstdint>

#include "foundation/string.h"
#include "installer/installed_copy.h"

class CQXF_Storage;
class CQXF_TextLog;
class CProductDefaults;

// The destination folder the wizard proposes: the plug-in folder of an
// installed host, the Program Files folder or "C:\", as the product's defaults
// say, with the product's additional folder appended; or, when an earlier
// installation of the same product is there, its folder.
class CDestination {
public:
  // The whole proposal; the result is GetDestinationPath(), and the earlier
  // installation it found (if any) GetInstalledCopy().
  void ProposeDestination(const CProductDefaults& defaults, CQXF_Storage* storage);

  // Searches the hosts in the defaults' priority order and stops at the first
  // that gives an existing folder. Within one Adobe host the highest version
  // number wins (the first enumerated of equal ones); Jasc's subkeys are taken
  // in enumeration order. On 64-bit Windows an Adobe host's versions in the
  // 32-bit registry view and then in the 64-bit one compete together. On
  // success the folder is the destination path.
  bool FindHostFolder(const CProductDefaults& defaults);

  // The destination path becomes the Program Files folder ("C:\Program Files"
  // when the registry does not say); true when that folder exists.
  bool FindProgramFilesFolder();

  // Whether folder (ending with a backslash) is the Program Files folder or
  // below it, where Windows protects what is installed.
  static bool InProgramFiles(const CQXF_String& folder);

  // base with a trailing backslash, then name and a backslash, unless base
  // already ends with the folder name (letters compared without case).
  static CQXF_String JoinFolder(const CQXF_String& base, const CQXF_String& name);

  const CQXF_String& GetDestinationPath() const { return m_destinationPath; }
  // Why the proposal is what it is, for the installation's log.
  const CQXF_String& GetReason() const { return m_reason; }
  const CQXF_String& GetAdditionalFolder() const { return m_additionalFolder; }
  const CInstalledCopy& GetInstalledCopy() const { return m_installed; }

private:
  bool FindAdobeFolder(const char* hostKey);
  bool FindJascFolder();

  CQXF_String m_destinationPath;
  CQXF_String m_additionalFolder;
  CQXF_String m_reason;
  CInstalledCopy m_installed;
};

// The destination the installer proposes, by the package's defaults, with
// its reason in the log: the wizard's and the silent run's alike.
void ProposeLoggedDestination(CQXF_Storage* storage, CProductDefaults& defaults,
                              CDestination& destination, CQXF_TextLog* log);
