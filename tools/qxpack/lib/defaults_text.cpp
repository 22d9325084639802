#include "tools/qxpack/lib/defaults_text.h"

namespace qxpack {
namespace {

const char* DestinationCode(DestinationMode mode) {
  switch (mode) {
    case DestinationMode::kHostPlugins: return "PL";
    case DestinationMode::kProgramFiles: return "PF";
    case DestinationMode::kRoot: break;
  }
  return "NN";
}

const char* HostCode(Host host) {
  switch (host) {
    case Host::kPhotoshop: return "PS";
    case Host::kPhotoshopElements: return "PE";
    case Host::kPaintShopPro: break;
  }
  return "JP";
}

}  // namespace

std::string FormatDefaultsText(const ProductDefaults& defaults) {
  std::string text;
  if (defaults.destination) {
    text += "Path:";
    text += DestinationCode(*defaults.destination);
    text += "\r\n";
  }
  if (defaults.addIcons) {
    // The parser compares exactly three characters after the colon, so "NO"
    // needs the line break behind it to differ from "YES".
    text += *defaults.addIcons ? "AddIcons:YES\r\n" : "AddIcons:NO\r\n";
  }
  if (!defaults.hostOrder.empty()) {
    text += "HostPriority:";
    for (size_t i = 0; i < defaults.hostOrder.size(); ++i) {
      if (i > 0) text += ',';
      text += HostCode(defaults.hostOrder[i]);
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace qxpack
