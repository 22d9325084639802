#include "wizard/space_text.h"

namespace {

// Above this many units the next larger unit is shown, with one decimal.
constexpr uint32_t kLargestPlainCount = 9999;

}  // namespace

CQXF_String FormatSpaceText(uint32_t requiredKB, int32_t freeMB) {
  CQXF_String available;
  if (freeMB < 0)
    available = "???";
  else if (static_cast<uint32_t>(freeMB) > kLargestPlainCount)
    available.Format("%.1f GB", freeMB / 1024.0);
  else
    available.Format("%d MB", freeMB);
  CQXF_String required;
  if (requiredKB > kLargestPlainCount)
    required.Format("%.1f MB", requiredKB / 1024.0);
  else
    required.Format("%d KB", static_cast<int>(requiredKB));
  CQXF_String text;
  text.Format("Space Required: %s\nSpace Available: %s", required.GetBuffer(),
              available.GetBuffer());
  return text;
}

bool SpaceSuffices(uint32_t requiredKB, int32_t freeMB) {
  return freeMB >= 0 && requiredKB <= static_cast<uint64_t>(freeMB) * 1024;
}

uint32_t RequiredKB(uint64_t totalBytes) {
  const uint64_t kb = totalBytes / 1024;
  return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}
