#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qxpe {

// What the version resource of a setup program says about its product.
struct VersionInfo {
  std::string productName;     // ProductName and FileDescription
  std::string productVersion;  // "1.2.3" or "1.2.3.4"; also the file version
  std::string company;         // CompanyName
  std::string copyright;       // LegalCopyright
  std::string originalFilename;
};

// Parses "a.b.c.d" (one to four numbers below 65536) into the two 32-bit
// halves of a fixed version; false for anything else.
bool ParseVersion(const std::string& text, uint32_t* high, uint32_t* low);

// A VS_VERSIONINFO block (fixed info, one US-English Unicode string table and
// the translation), as the RT_VERSION resource holds it. The texts are
// Windows-1252 and are widened to UTF-16.
std::vector<uint8_t> BuildVersionResource(const VersionInfo& info);

// Reads one string back from a VS_VERSIONINFO block ("ProductName"); empty
// when absent or the block is damaged; the result is UTF-8.
std::string FindVersionString(const std::vector<uint8_t>& block, const std::string& key);

// The language of the version resource this tool writes (US English).
inline constexpr uint16_t kVersionLanguage = 0x0409;

}  // namespace qxpe
