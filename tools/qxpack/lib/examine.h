#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qxpack/lib/container_view.h"

namespace qxpack {

// One finding of `verify`: the path it concerns ("" for the file as a
// whole) and what is wrong.
struct Finding {
  std::string path;
  std::string message;
};

// What `verify` checks, as a report: the counts of what held and every
// finding. The container is opened only when magic and digest hold, since
// nothing inside a damaged one can be trusted.
struct VerifyReport {
  bool magicOk = false;
  bool digestOk = false;
  size_t packedBlocks = 0;
  size_t imageBlocks = 0;
  size_t deployedFiles = 0;
  // Shaped like a package (not like an uninstall record), and so checked as
  // the setup checks its package; planFindings of the findings are those.
  bool package = false;
  size_t planFindings = 0;
  std::vector<Finding> findings;

  bool Ok() const { return magicOk && digestOk && findings.empty(); }
};

VerifyReport VerifyContainer(const std::filesystem::path& file);

// The short value `ls` shows for a path.
std::string DescribeValue(ContainerView& view, const std::string& path);

}  // namespace qxpack
