#define TOML_IMPLEMENTATION
#include "tools/qxpack/lib/toml_reader.h"

#include "tools/qxpack/lib/win1252.h"

#include <cstdio>

namespace qxpack {
namespace {

// The TOML parser's tests for Unicode whitespace and key characters run into
// undefined behaviour for most characters beyond ASCII (its generated tables
// end in "unreachable"). So the parser is only ever given ASCII: inside basic
// strings such characters become \u escapes, literal strings become basic
// strings with escapes, comments get '?' for them, and anywhere else they are
// an error, as TOML allows them only in strings and comments.
void AppendEscape(std::string& out, char32_t code) {
  char escape[12];
  if (code <= 0xFFFF) {
    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
  } else {
    std::snprintf(escape, sizeof escape, "\\U%08X", static_cast<unsigned>(code));
  }
  out += escape;
}

bool ToAsciiToml(std::string_view text, std::string& out, int& line, int& column,
                 std::string& why) {
  enum class State { kPlain, kComment, kBasic, kLiteral, kMultiBasic, kMultiLiteral };
  State state = State::kPlain;
  out.clear();
  out.reserve(text.size());
  line = 1;
  column = 1;
  size_t pos = 0;
  const auto opens = [&](std::string_view token) { return text.substr(pos, token.size()) == token; };
  while (pos < text.size()) {
    char32_t code;
    const size_t length = win1252::DecodeUtf8(text, pos, code);
    if (length == 0) {
      why = "not valid TOML: invalid UTF-8";
      return false;
    }
    const char c = static_cast<char>(code);
    size_t consumed = length;
    if (code >= 0x80) {
      if (state == State::kPlain) {
        why = "not valid TOML: a character beyond ASCII outside a string or comment";
        return false;
      }
      if (state == State::kComment) {
        out += '?';
      } else {
        AppendEscape(out, code);
      }
    } else if (state == State::kPlain) {
      if (opens("\"\"\"") || opens("'''")) {
        state = c == '"' ? State::kMultiBasic : State::kMultiLiteral;
        out += "\"\"\"";
        consumed = 3;
      } else {
        if (c == '#') state = State::kComment;
        if (c == '"') state = State::kBasic;
        if (c == '\'') state = State::kLiteral;
        out += c == '\'' ? '"' : c;
      }
    } else if (state == State::kComment) {
      if (c == '\n') state = State::kPlain;
      out += c;
    } else if (state == State::kBasic || state == State::kMultiBasic) {
      if (c == '\\' && pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) < 0x80) {
        out += text.substr(pos, 2);
        consumed = 2;
      } else if (state == State::kMultiBasic && opens("\"\"\"")) {
        state = State::kPlain;
        out += "\"\"\"";
        consumed = 3;
      } else {
        if (state == State::kBasic && (c == '"' || c == '\n')) state = State::kPlain;
        out += c;
      }
    } else if (state == State::kLiteral && (c == '\'' || c == '\n')) {
      state = State::kPlain;
      out += c == '\'' ? '"' : c;
    } else if (state == State::kMultiLiteral && opens("'''")) {
      state = State::kPlain;
      out += "\"\"\"";
      consumed = 3;
    } else {
      // Inside a literal string, now written as a basic one.
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    for (size_t i = 0; i < consumed; ++i) {
      if (text[pos + i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    pos += consumed;
  }
  return true;
}

}  // namespace

bool TomlReader::Parse(std::string_view text, std::string fileName, Problem& problem) {
  m_text.assign(text);
  m_fileName = std::move(fileName);
  int line, column;
  std::string why;
  if (!ToAsciiToml(m_text, m_ascii, line, column, why)) {
    return qxpack::Fail(problem, m_fileName, "", why, line, column);
  }
  m_document = toml::parse(m_ascii, m_fileName);
  if (!m_document) {
    const toml::parse_error& error = m_document.error();
    return qxpack::Fail(problem, m_fileName, "", "not valid TOML: " + std::string(error.description()),
                        static_cast<int>(error.source().begin.line),
                        static_cast<int>(error.source().begin.column));
  }
  return true;
}

std::string TomlReader::Join(const std::string& prefix, std::string_view name) {
  std::string key = prefix;
  if (!key.empty()) key += '.';
  const bool bare = !name.empty() && name.find_first_not_of(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") == std::string_view::npos;
  if (bare) {
    key += name;
  } else {
    key += '"';
    key += name;
    key += '"';
  }
  return key;
}

void TomlReader::Locate(const toml::node* where, int& line, int& column) const {
  line = 0;
  column = 0;
  if (where == nullptr) return;
  line = static_cast<int>(where->source().begin.line);
  column = static_cast<int>(where->source().begin.column);
}

bool TomlReader::Fail(Problem& problem, const std::string& key, const toml::node* where,
                      std::string message) const {
  int line, column;
  Locate(where, line, column);
  return qxpack::Fail(problem, m_fileName, key, std::move(message), line, column);
}

bool TomlReader::CheckKeys(const toml::table& table, std::initializer_list<std::string_view> allowed,
                           const std::string& prefix, Problem& problem) const {
  for (auto&& [name, node] : table) {
    bool known = false;
    for (std::string_view candidate : allowed) known = known || candidate == name.str();
    if (!known) {
      std::string list;
      for (std::string_view candidate : allowed) {
        if (!list.empty()) list += ", ";
        list += candidate;
      }
      return qxpack::Fail(problem, m_fileName, Join(prefix, name.str()),
                          "unknown key (known here: " + list + ")",
                          static_cast<int>(name.source().begin.line),
                          static_cast<int>(name.source().begin.column));
    }
  }
  return true;
}

bool TomlReader::Lookup(const toml::table& table, std::string_view name, const std::string& prefix,
                        bool required, const char* what, const toml::node*& node,
                        Problem& problem) const {
  node = table.get(name);
  if (node == nullptr && required) {
    return Fail(problem, Join(prefix, name), &table, std::string("missing (") + what + " is required)");
  }
  return true;
}

bool TomlReader::WrongType(const toml::node* node, std::string_view name, const std::string& prefix,
                           const char* what, Problem& problem) const {
  return Fail(problem, Join(prefix, name), node, std::string("must be ") + what);
}

bool TomlReader::GetString(const toml::table& table, std::string_view name,
                           const std::string& prefix, bool required,
                           std::optional<std::string>& out, Problem& problem) const {
  out.reset();
  const toml::node* node;
  if (!Lookup(table, name, prefix, required, "a string", node, problem)) return false;
  if (node == nullptr) return true;
  const auto* value = node->as_string();
  if (value == nullptr) return WrongType(node, name, prefix, "a string", problem);
  out = value->get();
  return true;
}

bool TomlReader::GetInteger(const toml::table& table, std::string_view name,
                            const std::string& prefix, bool required, int64_t min, int64_t max,
                            std::optional<int64_t>& out, Problem& problem) const {
  out.reset();
  const toml::node* node;
  if (!Lookup(table, name, prefix, required, "a number", node, problem)) return false;
  if (node == nullptr) return true;
  int64_t value;
  if (!IntegerAt(*node, Join(prefix, name), min, max, value, problem)) return false;
  out = value;
  return true;
}

bool TomlReader::IntegerAt(const toml::node& node, const std::string& key, int64_t min,
                           int64_t max, int64_t& out, Problem& problem) const {
  const auto* value = node.as_integer();
  if (value == nullptr) return Fail(problem, key, &node, "must be a whole number");
  if (value->get() < min || value->get() > max) {
    return Fail(problem, key, &node,
                "must be " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
                    std::to_string(value->get()));
  }
  out = value->get();
  return true;
}

bool TomlReader::GetBool(const toml::table& table, std::string_view name, const std::string& prefix,
                         bool required, std::optional<bool>& out, Problem& problem) const {
  out.reset();
  const toml::node* node;
  if (!Lookup(table, name, prefix, required, "true or false", node, problem)) return false;
  if (node == nullptr) return true;
  const auto* value = node->as_boolean();
  if (value == nullptr) return WrongType(node, name, prefix, "true or false", problem);
  out = value->get();
  return true;
}

bool TomlReader::GetTable(const toml::table& table, std::string_view name,
                          const std::string& prefix, bool required, const toml::table*& out,
                          Problem& problem) const {
  const toml::node* node;
  out = nullptr;
  if (!Lookup(table, name, prefix, required, "a table", node, problem)) return false;
  if (node == nullptr) return true;
  out = node->as_table();
  return out != nullptr || WrongType(node, name, prefix, "a table", problem);
}

bool TomlReader::GetArray(const toml::table& table, std::string_view name,
                          const std::string& prefix, bool required, const toml::array*& out,
                          Problem& problem) const {
  const toml::node* node;
  out = nullptr;
  if (!Lookup(table, name, prefix, required, "an array", node, problem)) return false;
  if (node == nullptr) return true;
  out = node->as_array();
  return out != nullptr || WrongType(node, name, prefix, "an array", problem);
}

bool TomlReader::FindCharacter(std::string_view document, char32_t code, size_t occurrence, int line,
                               int column, int endLine, int endColumn, int& foundLine,
                               int& foundColumn) {
  int scanLine = 1, scanColumn = 1;
  size_t pos = 0;
  while (pos < document.size()) {
    char32_t scanned;
    size_t length = win1252::DecodeUtf8(document, pos, scanned);
    if (length == 0) length = 1;
    const bool afterStart = scanLine > line || (scanLine == line && scanColumn > column);
    const bool pastEnd = scanLine > endLine || (scanLine == endLine && scanColumn > endColumn);
    if (pastEnd) return false;
    if (afterStart && scanned == code && occurrence-- == 0) {
      foundLine = scanLine;
      foundColumn = scanColumn;
      return true;
    }
    if (scanned == '\n') {
      ++scanLine;
      scanColumn = 1;
    } else {
      ++scanColumn;
    }
    pos += length;
  }
  return false;
}

bool TomlReader::ToWindows1252(const toml::node& where, const std::string& key,
                               const std::string& text, std::string& out, Problem& problem) const {
  win1252::TextError error;
  if (win1252::FromUtf8(text, out, error)) return true;
  int line, column;
  Locate(&where, line, column);
  // The value may spell the character with an escape; only a literal one can
  // be pointed at, so search the document from the value's start.
  if (!error.invalidUtf8 && line > 0) {
    FindCharacter(m_text, error.code, 0, line, column, static_cast<int>(where.source().end.line),
                  static_cast<int>(where.source().end.column), line, column);
  }
  return qxpack::Fail(problem, m_fileName, key, error.Describe(), line, column);
}

}  // namespace qxpack
