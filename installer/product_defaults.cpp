#include "installer/product_defaults.h"

#include <cstring>

#include "storage/package_schema.h"
#include "storage/storage.h"

namespace {

const char kDefaultShortcutGroup[] = "Ornimo";

// Position just after the first occurrence of key, or -1.
int64_t FindAfterKey(const char* text, uint32_t length, const char* key) {
  uint32_t keyLength = static_cast<uint32_t>(std::strlen(key));
  if (keyLength > length) return -1;
  for (uint32_t i = 0; i + keyLength <= length; ++i)
    if (std::memcmp(text + i, key, keyLength) == 0) return i + keyLength;
  return -1;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the piece of strlen(value) characters at pos equals value, letters
// compared without case. A piece cut short by the end of the text has another
// length and so never matches.
bool PieceIs(const char* text, uint32_t length, uint64_t pos, const char* value) {
  uint32_t n = static_cast<uint32_t>(std::strlen(value));
  if (pos > length || length - pos < n) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (UpperAscii(text[pos + i]) != UpperAscii(value[i])) return false;
  return true;
}

}  // namespace

CProductDefaults::CProductDefaults() { SetDefaults(); }

void CProductDefaults::SetDefaults() {
  m_addIcons = 1;
  m_pathMode = qxpathmode::kRoot;
  m_hostPriority[0] = qxhost::kPhotoshop;
  m_hostPriority[1] = qxhost::kPhotoshopElements;
  m_hostPriority[2] = qxhost::kJascPaintShopPro;
  m_shortcutGroup.Assign(kDefaultShortcutGroup);
}

void CProductDefaults::ParseDefaults(CQXF_Storage* storage) {
  SetDefaults();
  if (!storage) return;
  CQXF_String group;
  if (storage->GetString(CQXF_String(qxschema::kDefaultShortcutGroupNamePath), group))
    m_shortcutGroup.Assign(group);
  CQXF_String text;
  if (!storage->GetString(CQXF_String(qxschema::kDefaultsPath), text)) return;
  ParseDefaultsText(text.GetBuffer(), text.GetLength());
}

void CProductDefaults::ParseDefaultsText(const char* text, uint32_t length) {
  int64_t pos = FindAfterKey(text, length, "Path:");
  if (pos >= 0) {
    if (PieceIs(text, length, pos, "PL"))
      m_pathMode = qxpathmode::kHostPlugins;
    else if (PieceIs(text, length, pos, "PF"))
      m_pathMode = qxpathmode::kProgramFiles;
    else
      m_pathMode = qxpathmode::kRoot;
  }

  pos = FindAfterKey(text, length, "AddIcons:");
  if (pos >= 0) m_addIcons = PieceIs(text, length, pos, "YES") ? 1 : 0;

  pos = FindAfterKey(text, length, "HostPriority:");
  if (pos < 0) return;
  // Two-character codes separated by single commas; blanks are not skipped,
  // and an unknown code leaves its slot as it was.
  for (uint32_t slot = 0; slot < kHostSlots; ++slot) {
    if (PieceIs(text, length, pos, "PS"))
      m_hostPriority[slot] = qxhost::kPhotoshop;
    else if (PieceIs(text, length, pos, "PE"))
      m_hostPriority[slot] = qxhost::kPhotoshopElements;
    else if (PieceIs(text, length, pos, "JP"))
      m_hostPriority[slot] = qxhost::kJascPaintShopPro;
    pos += 2;
    if (pos >= length || text[pos] != ',') return;
    ++pos;
  }
}
