#include "installer/deployment_plan.h"

#include <cstring>

#include "shell/path_rules.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "storage/zip_reader.h"

namespace {

CQXF_String DeployPath(const char* value, uint32_t n) {
  CQXF_String path;
  path.Format(qxschema::kDeployValueFormat, value, static_cast<unsigned>(n));
  return path;
}

// A stored string may hold NUL bytes; Windows would see only the text before
// the first one, so such a name is checked as a whole or not at all.
bool HasNoInnerNul(const CQXF_String& text) {
  return std::strlen(text.GetBuffer()) == text.GetLength();
}

}  // namespace

bool CDeploymentPlan::ReadDeploymentPlan(CQXF_Storage& storage) {
  // The additional folder is appended to every proposed and browsed folder,
  // so it must stay below them just as the files' own folders do.
  CQXF_String additional;
  if (storage.GetString(CQXF_String(qxschema::kDefaultAdditionalFolderPath), additional) &&
      (!HasNoInnerNul(additional) || !IsRelativeFolder(additional.GetBuffer())))
    return false;

  if (!storage.GetDWord(CQXF_String(qxschema::kDeployTotalFilesPath), m_fileCount)) return false;
  m_totalBytes = 0;
  CQXDeployedNames targets;
  for (uint32_t n = 1; n <= m_fileCount && n != 0; ++n) {
    uint32_t size = 0;
    if (!storage.GetDWord(DeployPath(qxschema::kDeploySize, n), size)) return false;
    if (m_declaredSizes.Add(size) < 0) return false;

    const CQXF_String blockPath = DeployPath(qxschema::kDeployFile, n);
    if (m_blockPaths.Add(blockPath, 0) < 0) return false;
    CQXF_ZipReader block;
    m_totalBytes += block.Open(storage, blockPath) ? block.GetUnpackedSize() : size;

    CQXF_String name;
    if (!storage.GetString(DeployPath(qxschema::kDeployName, n), name)) return false;
    if (!HasNoInnerNul(name) || !IsPlainFileName(name.GetBuffer())) return false;
    if (m_fileNames.Add(name, 0) < 0) return false;

    CQXF_String folder;
    if (!storage.GetString(DeployPath(qxschema::kDeployFolder, n), folder)) return false;
    if (!HasNoInnerNul(folder) || !IsRelativeFolder(folder.GetBuffer())) return false;
    if (m_folders.Add(folder, 0) < 0) return false;
    if (!targets.Add(folder.GetBuffer(), name.GetBuffer())) return false;

    CQXF_String caption;
    if (!storage.GetString(DeployPath(qxschema::kDeployIcon, n), caption)) return false;
    if (m_shortcutFlags.Add(caption.IsEmpty() ? 0 : 1) < 0) return false;
    if (m_shortcutNames.Add(caption, 0) < 0) return false;
  }
  // Names that Windows takes as one would silently overwrite each other.
  return targets.FindClash() < 0;
}
