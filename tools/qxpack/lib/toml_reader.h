#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <toml++/toml.h>

#include "tools/qxpack/lib/problem.h"

namespace qxpack {

// One parsed TOML document (a manifest or a skin.toml) with the helpers both
// readers share: typed access that reports the key and the place of a wrong
// value, the check for unknown keys, and the Windows-1252 conversion of text
// values located back in the document.
class TomlReader {
public:
  // `fileName` is how messages name the document.
  bool Parse(std::string_view text, std::string fileName, Problem& problem);

  const toml::table& Root() const { return m_document.table(); }
  const std::string& FileName() const { return m_fileName; }

  // Fails with a problem placed at `where` (or at the file when it is null).
  bool Fail(Problem& problem, const std::string& key, const toml::node* where,
            std::string message) const;

  // Every key of `table` must be one of `allowed`.
  bool CheckKeys(const toml::table& table, std::initializer_list<std::string_view> allowed,
                 const std::string& prefix, Problem& problem) const;

  // Typed lookups of table[name]. A missing key gives nullopt (and no problem)
  // unless `required`; a key of another type is always a problem.
  bool GetString(const toml::table& table, std::string_view name, const std::string& prefix,
                 bool required, std::optional<std::string>& out, Problem& problem) const;
  bool GetInteger(const toml::table& table, std::string_view name, const std::string& prefix,
                  bool required, int64_t min, int64_t max, std::optional<int64_t>& out,
                  Problem& problem) const;
  bool GetBool(const toml::table& table, std::string_view name, const std::string& prefix,
               bool required, std::optional<bool>& out, Problem& problem) const;
  bool GetTable(const toml::table& table, std::string_view name, const std::string& prefix,
                bool required, const toml::table*& out, Problem& problem) const;
  bool GetArray(const toml::table& table, std::string_view name, const std::string& prefix,
                bool required, const toml::array*& out, Problem& problem) const;

  // An integer array element, range-checked.
  bool IntegerAt(const toml::node& node, const std::string& key, int64_t min, int64_t max,
                 int64_t& out, Problem& problem) const;

  // Converts the UTF-8 `text` of the value at `where` to Windows-1252 with
  // CR LF line breaks; a character without a Windows-1252 form is reported at
  // its place in the document when it is written there literally.
  bool ToWindows1252(const toml::node& where, const std::string& key, const std::string& text,
                     std::string& out, Problem& problem) const;

  static std::string Join(const std::string& prefix, std::string_view name);

  // The place of the `occurrence`-th (from 0) character `code` of `document`
  // after (line, column) and up to (endLine, endColumn): where a value's
  // character stands when the value writes it literally. False when it
  // does not stand there.
  static bool FindCharacter(std::string_view document, char32_t code, size_t occurrence, int line,
                            int column, int endLine, int endColumn, int& foundLine, int& foundColumn);

private:
  // table[name], or null when it is missing; false (with a problem) when it is
  // missing but required. `what` names the expected type.
  bool Lookup(const toml::table& table, std::string_view name, const std::string& prefix,
              bool required, const char* what, const toml::node*& node, Problem& problem) const;
  bool WrongType(const toml::node* node, std::string_view name, const std::string& prefix,
                 const char* what, Problem& problem) const;
  void Locate(const toml::node* where, int& line, int& column) const;

  std::string m_text;   // as the user wrote it, for locating characters
  std::string m_ascii;  // what the TOML parser reads
  std::string m_fileName;
  toml::parse_result m_document;
};

}  // namespace qxpack
