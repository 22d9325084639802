#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252, the single-byte code page of every text the installer hands
// to Windows. The vendor's files are UTF-8; these conversions are the only
// place where the two meet.
namespace qxpack::win1252 {

// Where a UTF-8 text cannot be converted: 1-based line and column (counted in
// characters), and the character (or, for broken UTF-8, the offending byte).
struct TextError {
  int line = 0;
  int column = 0;
  char32_t code = 0;
  bool invalidUtf8 = false;

  std::string Describe() const;
};

// The byte for a Unicode character, false when Windows-1252 has none. Only the
// characters a text may hold are accepted: printable ones, tab, and the line
// breaks; other control characters (C0 except tab/LF/CR, DEL, C1) have no form.
bool FromUnicode(char32_t code, uint8_t& byte);

// The character a byte stands for; false for 0x81, 0x8D, 0x8F, 0x90 and 0x9D,
// which the code page leaves unassigned.
bool ToUnicode(uint8_t byte, char32_t& code);

// Converts UTF-8 text and turns every line break (LF, CR LF or a lone CR) into
// CR LF. A byte-order mark at the start is dropped. Stops at the first
// character without a Windows-1252 form.
bool FromUtf8(std::string_view utf8, std::string& out, TextError& error);

// The reverse, for showing package texts on a UTF-8 terminal; unassigned bytes
// become U+FFFD.
std::string ToUtf8(std::string_view bytes);

// Appends the UTF-8 form of one character.
void AppendUtf8(std::string& out, char32_t code);

// Decodes one UTF-8 sequence at `pos`; returns its length in bytes, or 0 when
// the bytes there are not valid UTF-8 (overlong forms and surrogates included).
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& code);

}  // namespace qxpack::win1252
