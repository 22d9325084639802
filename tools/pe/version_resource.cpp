#include "tools/pe/version_resource.h"

#include <cstdlib>

namespace qxpe {
namespace {

// Every node of a version block: u16 total length, u16 value length (bytes for
// binary values, UTF-16 units for text), u16 type (0 binary, 1 text), the
// key as NUL-terminated UTF-16, padding to 32 bits, the value, padding, then
// the children.
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;
constexpr uint32_t kFixedFlagsMask = 0x3F;
constexpr uint32_t kOsNtWindows32 = 0x00040004;
constexpr uint32_t kFileTypeApp = 1;
constexpr uint16_t kCodePageUnicode = 1200;
constexpr const char kStringTableKey[] = "040904B0";  // US English, Unicode

std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
           (s[i + 3] & 0x3F);
      len = 4;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
void Pad32(std::vector<uint8_t>& b) {
  while (b.size() % 4) b.push_back(0);
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// One node; the children are appended by the caller before Finish.
struct Node {
  std::vector<uint8_t>& out;
  size_t start;

  Node(std::vector<uint8_t>& b, const std::string& key, uint16_t type) : out(b), start(b.size()) {
    Put16(out, 0);  // length, patched by Finish
    Put16(out, 0);  // value length
    Put16(out, type);
    for (char16_t c : Utf8ToUtf16(key)) Put16(out, c);
    Put16(out, 0);
    Pad32(out);
  }
  void SetValueLength(uint16_t n) {
    out[start + 2] = static_cast<uint8_t>(n);
    out[start + 3] = static_cast<uint8_t>(n >> 8);
  }
  void Finish() {
    const size_t length = out.size() - start;
    out[start] = static_cast<uint8_t>(length);
    out[start + 1] = static_cast<uint8_t>(length >> 8);
    Pad32(out);
  }
};

void AddString(std::vector<uint8_t>& out, const std::string& key, const std::string& value) {
  if (value.empty()) return;
  Node node(out, key, 1);
  const std::u16string wide = Utf8ToUtf16(value);
  for (char16_t c : wide) Put16(out, c);
  Put16(out, 0);
  node.SetValueLength(static_cast<uint16_t>(wide.size() + 1));
  node.Finish();
}

}  // namespace

bool ParseVersion(const std::string& text, uint32_t* high, uint32_t* low) {
  uint32_t parts[4] = {0, 0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (count == 4 || text[i] < '0' || text[i] > '9') return false;
    uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
      if (value > 0xFFFF) return false;
      ++i;
    }
    parts[count++] = value;
    if (i < text.size()) {
      if (text[i] != '.' || i + 1 == text.size()) return false;
      ++i;
    }
  }
  if (count == 0) return false;
  *high = (parts[0] << 16) | parts[1];
  *low = (parts[2] << 16) | parts[3];
  return true;
}

std::vector<uint8_t> BuildVersionResource(const VersionInfo& info) {
  uint32_t high = 0, low = 0;
  ParseVersion(info.productVersion, &high, &low);
  std::vector<uint8_t> out;
  Node root(out, "VS_VERSION_INFO", 0);
  const size_t fixedStart = out.size();
  for (uint32_t v : {kFixedSignature, kFixedStructVersion, high, low, high, low, kFixedFlagsMask,
                     0u, kOsNtWindows32, kFileTypeApp, 0u, 0u, 0u})
    Put32(out, v);
  root.SetValueLength(static_cast<uint16_t>(out.size() - fixedStart));
  Pad32(out);
  {
    Node stringInfo(out, "StringFileInfo", 1);
    Node table(out, kStringTableKey, 1);
    AddString(out, "CompanyName", info.company);
    AddString(out, "FileDescription", info.productName);
    AddString(out, "FileVersion", info.productVersion);
    AddString(out, "LegalCopyright", info.copyright);
    AddString(out, "OriginalFilename", info.originalFilename);
    AddString(out, "ProductName", info.productName);
    AddString(out, "ProductVersion", info.productVersion);
    table.Finish();
    stringInfo.Finish();
  }
  {
    Node varInfo(out, "VarFileInfo", 1);
    Node translation(out, "Translation", 0);
    Put16(out, kVersionLanguage);
    Put16(out, kCodePageUnicode);
    translation.SetValueLength(4);
    translation.Finish();
    varInfo.Finish();
  }
  root.Finish();
  return out;
}

std::string FindVersionString(const std::vector<uint8_t>& block, const std::string& key) {
  // A flat scan for the key as a text node: every node starts on a 32-bit
  // boundary, so stepping by 4 and checking the node's own lengths finds it
  // without trusting the nesting.
  const std::u16string wanted = Utf8ToUtf16(key);
  for (size_t at = 0; at + 6 + 2 * (wanted.size() + 1) <= block.size(); at += 4) {
    const uint16_t length = Get16(block, at);
    const uint16_t valueLength = Get16(block, at + 2);
    if (Get16(block, at + 4) != 1 || length > block.size() - at) continue;
    bool match = true;
    for (size_t i = 0; i <= wanted.size() && match; ++i)
      match = Get16(block, at + 6 + 2 * i) == (i < wanted.size() ? wanted[i] : 0);
    if (!match) continue;
    size_t value = at + 6 + 2 * (wanted.size() + 1);
    value = (value + 3) & ~size_t{3};
    std::u16string text;
    for (uint16_t i = 0; i < valueLength && value + 2 * i + 2 <= at + length; ++i) {
      const char16_t c = Get16(block, value + 2 * i);
      if (c == 0) break;
      text.push_back(c);
    }
    return Utf16ToUtf8(text);
  }
  return {};
}

}  // namespace qxpe
