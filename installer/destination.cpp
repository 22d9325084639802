#include "installer/destination.h"

#include <cstring>

#include "foundation/text_log.h"
#include "installer/product_defaults.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "shell/registry.h"
#include "shell/win32_file_system.h"
#include "storage/package_schema.h"
#include "storage/storage.h"

namespace {

const char kRootFolder[] = "C:\\";
const char kDefaultProgramFiles[] = "C:\\Program Files";
const char kProgramFilesValue[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir";
const char kPhotoshopKey[] = "SOFTWARE\\Adobe\\Photoshop";
const char kPhotoshopElementsKey[] = "SOFTWARE\\Adobe\\Photoshop Elements";
const char kJascKey[] = "Software\\Jasc";
const uint32_t kJascDirectories = 9;

// Registry values and folder paths both live in buffers of 260 bytes.
const uint32_t kPathBuffer = 260;

// The version number at the start of an Adobe subkey name ("7.0" gives 7,
// "CS" gives 0): an optional sign, digits and a fraction. Read by hand rather
// than with atof so that the number does not depend on the C runtime's locale
// or on its taste for hexadecimal and "inf".
double LeadingVersion(const char* name) {
  const char* p = name;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  double value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
  if (*p == '.') {
    double scale = 0.1;
    for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10) value += (*p - '0') * scale;
  }
  return negative ? -value : value;
}

bool ReadExistingFolder(const CQXF_String& valuePath, qxw::RegRoot root, char* folder,
                        qxw::RegView view = qxw::RegView::Default) {
  CQXWIN32FileSystem fs;
  return ReadRegistryString(valuePath.GetBuffer(), root, folder, kPathBuffer, view) &&
         fs.PathExists(folder);
}

// Looks at every version of an Adobe host in one registry view: a version
// whose plug-in folder exists and whose number is above *best becomes the
// best, its folder copied into folder (kPathBuffer bytes). True when any did.
bool FindNewerAdobeFolder(const char* hostKey, qxw::RegView view, double* best, char* folder,
                          CQXF_String* foundAt) {
  bool found = false;
  char subkey[kRegistryNameBuffer];
  for (uint32_t index = 0;
       EnumRegistrySubkey(hostKey, qxw::RegRoot::LocalMachine, index, subkey, view); ++index) {
    CQXF_String valuePath;
    valuePath.Format("%s\\%s\\PluginPath\\", hostKey, subkey);
    char candidate[kPathBuffer];
    if (!ReadExistingFolder(valuePath, qxw::RegRoot::LocalMachine, candidate, view)) continue;
    double version = LeadingVersion(subkey);
    if (version > *best) {
      *best = version;
      std::memcpy(folder, candidate, sizeof candidate);
      foundAt->Assign(valuePath);
      found = true;
    }
  }
  return found;
}

}  // namespace

CQXF_String CDestination::JoinFolder(const CQXF_String& base, const CQXF_String& name) {
  CQXF_String result(base);
  uint32_t length = result.GetLength();
  if (length == 0 || result.GetBuffer()[length - 1] != '\\') result.Append("\\");
  if (name.IsEmpty()) return result;

  // The folder between the last two backslashes.
  const char* text = result.GetBuffer();
  uint32_t end = result.GetLength() - 1;
  uint32_t start = end;
  while (start > 0 && text[start - 1] != '\\') --start;
  if (start > 0 && result.Mid(start, end - start).CompareNoCase(name) == 0) return result;
  result.Append(name);
  result.Append("\\");
  return result;
}

bool CDestination::InProgramFiles(const CQXF_String& folder) {
  char found[kPathBuffer];
  CQXF_String programFiles(kDefaultProgramFiles);
  if (ReadRegistryString(kProgramFilesValue, qxw::RegRoot::LocalMachine, found, sizeof found)) programFiles.Assign(found);
  if (programFiles.IsEmpty()) return false;
  if (programFiles.GetAt(programFiles.GetLength() - 1) != '\\') programFiles.Append("\\");
  return folder.Left(programFiles.GetLength()).CompareNoCase(programFiles) == 0 &&
         folder.GetLength() >= programFiles.GetLength();
}

bool CDestination::FindProgramFilesFolder() {
  char folder[kPathBuffer];
  if (!ReadRegistryString(kProgramFilesValue, qxw::RegRoot::LocalMachine, folder, sizeof folder)) {
    m_destinationPath.Assign(kDefaultProgramFiles);
    m_reason.Assign("the Program Files folder (the registry names none)");
  } else {
    m_destinationPath.Assign(folder);
    m_reason.Format("the Program Files folder (HKEY_LOCAL_MACHINE\\%s)", kProgramFilesValue);
  }
  CQXWIN32FileSystem fs;
  return fs.PathExists(m_destinationPath.GetBuffer());
}

bool CDestination::FindAdobeFolder(const char* hostKey) {
  double best = 0;
  char folder[kPathBuffer];
  CQXF_String foundAt;
  bool found = FindNewerAdobeFolder(hostKey, qxw::RegView::Default, &best, folder, &foundAt);
  // This is a 32-bit program: on 64-bit Windows its own view is the 32-bit
  // one, and 64-bit hosts register in the other. Both views compete; the
  // 32-bit one is searched first and so keeps equal versions.
  if (qxp::System().IsWow64())
    found = FindNewerAdobeFolder(hostKey, qxw::RegView::Registry64, &best, folder, &foundAt) ||
            found;
  if (found) {
    m_destinationPath.Assign(folder);
    m_reason.Format("the plug-in folder of an installed host (HKEY_LOCAL_MACHINE\\%s)",
                    foundAt.GetBuffer());
  }
  return found;
}

bool CDestination::FindJascFolder() {
  char subkey[kRegistryNameBuffer];
  for (uint32_t index = 0; EnumRegistrySubkey(kJascKey, qxw::RegRoot::CurrentUser, index, subkey);
       ++index) {
    for (uint32_t d = 1; d <= kJascDirectories; ++d) {
      CQXF_String valuePath;
      valuePath.Format("%s\\%s\\ImageProcessingFilter\\Directory%d", kJascKey, subkey,
                       static_cast<int>(d));
      char folder[kPathBuffer];
      if (ReadExistingFolder(valuePath, qxw::RegRoot::CurrentUser, folder)) {
        m_destinationPath.Assign(folder);
        m_reason.Format("the plug-in folder of an installed host (HKEY_CURRENT_USER\\%s)",
                        valuePath.GetBuffer());
        return true;
      }
    }
  }
  return false;
}

bool CDestination::FindHostFolder(const CProductDefaults& defaults) {
  for (uint32_t slot = 0; slot < kHostSlots; ++slot) {
    switch (defaults.GetHostPriority(slot)) {
      case qxhost::kPhotoshop:
        if (FindAdobeFolder(kPhotoshopKey)) return true;
        break;
      case qxhost::kPhotoshopElements:
        if (FindAdobeFolder(kPhotoshopElementsKey)) return true;
        break;
      case qxhost::kJascPaintShopPro:
        if (FindJascFolder()) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

void CDestination::ProposeDestination(const CProductDefaults& defaults, CQXF_Storage* storage) {
  m_destinationPath.Assign(kRootFolder);
  m_reason.Assign("the package's defaults ask for C:\\");
  if (defaults.GetPathMode() != qxpathmode::kRoot && !FindProgramFilesFolder()) {
    m_reason.Format("C:\\, as %s does not exist", m_destinationPath.GetBuffer());
    m_destinationPath.Assign(kRootFolder);
  }
  if (defaults.GetPathMode() == qxpathmode::kHostPlugins && !FindHostFolder(defaults)) {
    m_destinationPath.Assign(kRootFolder);
    m_reason.Assign("C:\\, as no installed host has an existing plug-in folder");
  }
  m_additionalFolder.Assign("");
  if (storage)
    storage->GetString(CQXF_String(qxschema::kDefaultAdditionalFolderPath), m_additionalFolder);
  m_destinationPath.Assign(JoinFolder(m_destinationPath, m_additionalFolder));
  if (!m_additionalFolder.IsEmpty())
    m_reason.Append((", with the product's folder \"" + m_additionalFolder + "\"").GetBuffer());
  // An update goes where the product already is.
  if (m_installed.Find(storage)) {
    m_destinationPath.Assign(m_installed.GetFolder());
    m_reason.Assign("the folder of the installed copy of this product, which this installation updates");
  }
}

void ProposeLoggedDestination(CQXF_Storage* storage, CProductDefaults& defaults,
                              CDestination& destination, CQXF_TextLog* log) {
  defaults.ParseDefaults(storage);
  destination.ProposeDestination(defaults, storage);
  if (log)
    log->Line("Proposed destination %s: %s", destination.GetDestinationPath().GetBuffer(),
              destination.GetReason().GetBuffer());
}
