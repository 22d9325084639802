#pragma once
#include <cstdint>

#include "foundation/byte_array.h"
#include "foundation/string_array.h"
#include "foundation/string.h"
#include "foundation/value_array.h"

class CQXF_Storage;

// The files the package deploys, read from "Product>Deploy" at start-up. Every
// array holds one element per file in file order: index i describes the file
// numbered i + 1 in the package.
class CDeploymentPlan {
public:
  // Reads "TotalFiles" and, for each file, its size, name, sub-folder and
  // shortcut caption; the block paths are built but the blocks are not read.
  // False when a value is missing or of another kind, when a name, a
  // sub-folder or the additional folder breaks the name rules (it could lead
  // out of the destination folder, reach a device or be changed by Windows),
  // and when two files would land on one name; such a package is treated as
  // damaged. A failure leaves the arrays partly filled.
  bool ReadDeploymentPlan(CQXF_Storage& storage);

  uint32_t GetFileCount() const { return m_fileCount; }
  // Sum of the unpacked sizes, for the space estimate and the progress bar.
  // Each file counts with the size its block's header states, which is what
  // the installation writes; the package's own size value only stands in for
  // a block that cannot be read (the run refuses such a package anyway).
  uint64_t GetTotalBytes() const { return m_totalBytes; }
  // Each size_NN as the package declares it.
  const qxf::ValueArray<uint32_t>& GetDeclaredSizes() const { return m_declaredSizes; }
  const CQXF_StringArray& GetBlockPaths() const { return m_blockPaths; }
  const CQXF_StringArray& GetFileNames() const { return m_fileNames; }
  const CQXF_ByteArray& GetShortcutFlags() const { return m_shortcutFlags; }
  const CQXF_StringArray& GetShortcutNames() const { return m_shortcutNames; }
  const CQXF_StringArray& GetFolders() const { return m_folders; }
  // Filled by the installation run: the full path of every file it writes.
  CQXF_StringArray& GetInstalledFiles() { return m_installedFiles; }
  const CQXF_StringArray& GetInstalledFiles() const { return m_installedFiles; }

private:
  uint32_t m_fileCount = 0;
  uint64_t m_totalBytes = 0;
  qxf::ValueArray<uint32_t> m_declaredSizes;
  CQXF_StringArray m_blockPaths;
  CQXF_StringArray m_fileNames;
  CQXF_ByteArray m_shortcutFlags;
  CQXF_StringArray m_shortcutNames;
  CQXF_StringArray m_folders;
  CQXF_StringArray m_installedFiles;
};
