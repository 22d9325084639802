#include "tools/qxpack/lib/win1252.h"

#include <cstdio>

namespace qxpack::win1252 {
namespace {

// 0x80..0x9F, the block where Windows-1252 departs from Latin-1; 0 marks the
// five unassigned codes.
constexpr char32_t kHighBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace

bool FromUnicode(char32_t code, uint8_t& byte) {
  if (code == '\t' || code == '\n' || code == '\r' || (code >= 0x20 && code < 0x7F) ||
      (code >= 0xA0 && code <= 0xFF)) {
    byte = static_cast<uint8_t>(code);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kHighBlock[i] != 0 && kHighBlock[i] == code) {
      byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

bool ToUnicode(uint8_t byte, char32_t& code) {
  if (byte >= 0x80 && byte < 0xA0) {
    code = kHighBlock[byte - 0x80];
    return code != 0;
  }
  code = byte;
  return true;
}

size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& code) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = at(pos);
  size_t length;
  char32_t min;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - pos < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = at(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool FromUtf8(std::string_view utf8, std::string& out, TextError& error) {
  out.clear();
  out.reserve(utf8.size());
  int line = 1;
  int column = 1;
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t code;
    const size_t length = DecodeUtf8(utf8, pos, code);
    if (length == 0) {
      error = {line, column, static_cast<uint8_t>(utf8[pos]), true};
      return false;
    }
    if (pos == 0 && code == kByteOrderMark) {
      pos += length;
      continue;
    }
    if (code == '\r' || code == '\n') {
      out += "\r\n";
      pos += length;
      if (code == '\r' && pos < utf8.size() && utf8[pos] == '\n') ++pos;
      ++line;
      column = 1;
      continue;
    }
    uint8_t byte;
    if (!FromUnicode(code, byte)) {
      error = {line, column, code, false};
      return false;
    }
    out += static_cast<char>(byte);
    pos += length;
    ++column;
  }
  return true;
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    char32_t code;
    AppendUtf8(out, ToUnicode(static_cast<uint8_t>(c), code) ? code : 0xFFFD);
  }
  return out;
}

std::string TextError::Describe() const {
  char text[96];
  if (invalidUtf8) {
    std::snprintf(text, sizeof text, "invalid UTF-8 (byte 0x%02X)", static_cast<unsigned>(code));
    return text;
  }
  std::snprintf(text, sizeof text, "character U+%04X", static_cast<unsigned>(code));
  std::string description = text;
  if (code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0)) {
    description += " '";
    AppendUtf8(description, code);
    description += "'";
  }
  return description + " has no Windows-1252 form";
}

}  // namespace qxpack::win1252
