/*
 * Keeps a registry as trees of nodes, one per root, and serves it through two sets of methods. The
 * inspection and fixture methods take stored paths and ignore both the 32-bit view and the write
 * denials. The handle methods split the path, apply the view, check denials and hand out a
 * numbered handle, which later calls turn back into a node by walking its stored path again. Load
 * and Dump translate between the trees and the fixture text through ParseValue and FormatValue.
 */
#include "platform/sim/sim_registry.h"

#include <cstdio>
#include <cstring>

namespace qxsim {
namespace {

struct RootName {
  qxw::RegRoot root;
  const char* longName;
  const char* shortName;
};

// Where 64-bit Windows keeps the 32-bit programs' HKEY_LOCAL_MACHINE\SOFTWARE.
constexpr char kSoftware[] = "SOFTWARE";
constexpr char kWow64Node[] = "WOW6432Node";

// The order here sets the order of the roots in Dump; the index into m_roots comes from RootIndex
// instead.
constexpr RootName kRootNames[] = {
    {qxw::RegRoot::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {qxw::RegRoot::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {qxw::RegRoot::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
};

// The results index m_roots, so a new root needs a case here and a larger array. Other values give
// -1, which RootNode turns into null.
int RootIndex(qxw::RegRoot root) {
  switch (root) {
    case qxw::RegRoot::ClassesRoot: return 0;
    case qxw::RegRoot::CurrentUser: return 1;
    case qxw::RegRoot::LocalMachine: return 2;
  }
  return -1;
}

// A carriage return is stripped only at the end, which lets fixtures with CRLF line ends load like
// those with LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts one to eight digits, which always fit in 32 bits, so the sum cannot overflow before it
// is compared with max. With max 0xFF, "1ff" is refused but "0007" is accepted. On failure the
// output is left alone.
bool ParseHexNumber(std::string_view s, uint32_t max, uint32_t* out) {
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  if (v > max) return false;
  *out = v;
  return true;
}

// Appends to the output. An empty list is a valid value of no bytes, but an empty item is an
// error, so "01,,02" and "01," both fail. Bytes read before a bad item stay in the output.
bool ParseHexBytes(std::string_view s, std::vector<uint8_t>* out) {
  s = Trim(s);
  if (s.empty()) return true;
  while (true) {
    size_t comma = s.find(',');
    std::string_view item = Trim(s.substr(0, comma));
    uint32_t byte;
    if (!ParseHexNumber(item, 0xFF, &byte)) return false;
    out->push_back(static_cast<uint8_t>(byte));
    if (comma == std::string_view::npos) return true;
    s = s.substr(comma + 1);
  }
}

std::vector<uint8_t> StringBytes(std::string_view text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// The quoted text of a fixture value: everything between the first quote and
// the last one, which must end the line.
bool ParseQuoted(std::string_view s, std::string_view* out) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  // Quotes inside are kept: "a"b" yields a"b.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  *out = s.substr(1, s.size() - 2);
  return true;
}

// Tries each notation in turn and sets type and data together. A false result can leave the value
// partly filled, so the caller must discard it, as Load does.
bool ParseValue(std::string_view desc, SimRegValue* value) {
  std::string_view text;
  if (ParseQuoted(desc, &text)) {
    value->type = qxw::kRegSz;
    value->data = StringBytes(text);
    return true;
  }
  if (StartsWithNoCase(desc, "expand:")) {
    if (!ParseQuoted(Trim(desc.substr(7)), &text)) return false;
    value->type = qxw::kRegExpandSz;
    value->data = StringBytes(text);
    return true;
  }
  if (StartsWithNoCase(desc, "dword:")) {
    uint32_t v;
    if (!ParseHexNumber(Trim(desc.substr(6)), 0xFFFFFFFF, &v)) return false;
    value->type = qxw::kRegDword;
    // Stored with the low byte first, as Windows does: dword:00000007 becomes 07 00 00 00.
    value->data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    return true;
  }
  if (StartsWithNoCase(desc, "hex:")) {
    value->type = qxw::kRegBinary;
    return ParseHexBytes(desc.substr(4), &value->data);
  }
  if (StartsWithNoCase(desc, "hex(")) {
    // For hex(7):61,00,00 the closing mark is at index 5, so the type is the one character from
    // index 4 and the bytes start at index 7. The type is hexadecimal too, and an empty one is
    // refused.
    size_t close = desc.find("):");
    if (close == std::string_view::npos) return false;
    if (!ParseHexNumber(desc.substr(4, close - 4), 0xFFFFFFFF, &value->type)) return false;
    return ParseHexBytes(desc.substr(close + 2), &value->data);
  }
  return false;
}

// A value that the fixture's quoted form can carry unchanged: a text without
// zeros or line breaks, followed by exactly one zero.
bool IsPlainText(const SimRegValue& v) {
  if (v.data.empty() || v.data.back() != 0) return false;
  for (size_t i = 0; i + 1 < v.data.size(); ++i) {
    if (v.data[i] == 0 || v.data[i] == '\n' || v.data[i] == '\r') return false;
  }
  return true;
}

// Picks the most readable notation that ParseValue will read back to the same type and bytes. A
// string without its single final zero, or a dword that is not four bytes long, falls through to
// the hex form with its type number.
std::string FormatValue(const SimRegValue& v) {
  // Drops the final byte, which is the terminating zero in the cases that use this text; the
  // condition avoids stepping before the start of empty data.
  std::string text(v.data.begin(), v.data.end() - (v.data.empty() ? 0 : 1));
  if (v.type == qxw::kRegSz && IsPlainText(v)) return "\"" + text + "\"";
  if (v.type == qxw::kRegExpandSz && IsPlainText(v)) return "expand:\"" + text + "\"";
  char buffer[32];
  if (v.type == qxw::kRegDword && v.data.size() == 4) {
    // The top byte is widened to unsigned before the shift, so a value of 0x80 or more does not
    // move into the sign bit of an int.
    uint32_t n = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | static_cast<uint32_t>(v.data[3]) << 24;
    std::snprintf(buffer, sizeof buffer, "dword:%08x", n);
    return buffer;
  }
  std::string out;
  if (v.type == qxw::kRegBinary) {
    out = "hex:";
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", v.type);
    out = buffer;
  }
  for (size_t i = 0; i < v.data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", v.data[i]);
    out += buffer;
  }
  return out;
}

// Builds the text under which a denial is stored, from the root's number and the first count
// parts: SOFTWARE and Adobe give the number, then :\SOFTWARE\ADOBE. Upper case makes the lookup
// ignore case. A count of zero names the root itself.
std::string DeniedKey(qxw::RegRoot root, const std::vector<std::string>& parts, size_t count) {
  std::string key = std::to_string(static_cast<uint32_t>(root)) + ":";
  for (size_t i = 0; i < count; ++i) key += "\\" + UpperCase(parts[i]);
  return key;
}

}  // namespace

SimRegistry::SimRegistry() {
  // All the roots exist from the start, so RootNode returns null only for a root value it does not
  // know.
  for (auto& root : m_roots) root = std::make_unique<Node>();
}

SimRegistry::~SimRegistry() = default;

// An empty key gives no parts and succeeds, which means the root itself. "A\\B\" with a doubled
// and a trailing separator gives A and B.
uint32_t SimRegistry::SplitKey(std::string_view key, std::vector<std::string>* parts) {
  parts->clear();
  if (key.empty()) return qxw::kErrorSuccess;
  // A leading backslash is refused; repeated or trailing ones separate
  // nothing (as Wine reads such paths).
  if (key.front() == '\\') return qxw::kErrorBadPathname;
  while (!key.empty()) {
    size_t slash = key.find('\\');
    std::string_view part = key.substr(0, slash);
    if (!part.empty()) parts->emplace_back(part);
    if (slash == std::string_view::npos) break;
    key = key.substr(slash + 1);
  }
  return qxw::kErrorSuccess;
}

// Rewrites a path to where it is stored; any view other than Registry64 counts as the 32-bit one.
// SOFTWARE\Adobe becomes SOFTWARE\WOW6432Node\Adobe, and SOFTWARE alone becomes
// SOFTWARE\WOW6432Node. It must run before the lookup and the denial check, since both work on
// stored paths.
void SimRegistry::ApplyView(qxw::RegRoot root, qxw::RegView view,
                            std::vector<std::string>* parts) const {
  if (!m_sixtyFourBit || view == qxw::RegView::Registry64 || root != qxw::RegRoot::LocalMachine) return;
  if (parts->empty() || !EqualsNoCase((*parts)[0], kSoftware)) return;
  // A path that names the 32-bit tree already is not redirected twice.
  if (parts->size() > 1 && EqualsNoCase((*parts)[1], kWow64Node)) return;
  parts->insert(parts->begin() + 1, kWow64Node);
}

SimRegistry::Node* SimRegistry::RootNode(qxw::RegRoot root) const {
  int i = RootIndex(root);
  return i < 0 ? nullptr : m_roots[i].get();
}

// Returns null for an unknown root or a missing key, and the root for an empty path.
SimRegistry::Node* SimRegistry::Find(qxw::RegRoot root, const std::vector<std::string>& parts) const {
  Node* node = RootNode(root);
  for (const std::string& part : parts) {
    if (!node) return nullptr;
    auto it = node->subkeys.find(part);
    node = it == node->subkeys.end() ? nullptr : it->second.get();
  }
  return node;
}

SimRegistry::Node* SimRegistry::FindOrCreate(qxw::RegRoot root, const std::vector<std::string>& parts) {
  Node* node = RootNode(root);
  for (const std::string& part : parts) {
    if (!node) return nullptr;
    // Indexing inserts an empty slot for a missing name, which is filled at once. A name that
    // exists in another case finds the existing key and keeps its first spelling.
    auto& child = node->subkeys[part];
    if (!child) child = std::make_unique<Node>();
    node = child.get();
  }
  return node;
}

bool SimRegistry::WriteDenied(qxw::RegRoot root, const std::vector<std::string>& parts) const {
  // Tests the root, each ancestor and the key itself, so one denial covers the whole tree below
  // it. The upper bound is inclusive because n is a number of parts, not an index.
  for (size_t n = 0; n <= parts.size(); ++n) {
    if (m_denied.count(DeniedKey(root, parts, n))) return true;
  }
  return false;
}

const SimRegistry::Handle* SimRegistry::FindHandle(qxp::RegKeyHandle key) const {
  auto it = m_handles.find(reinterpret_cast<uintptr_t>(key));
  return it == m_handles.end() ? nullptr : &it->second;
}

// The handle keeps the path with the view already applied, not a pointer to the node. A key
// deleted while open is therefore reported as deleted rather than leaving a dangling pointer, and
// the handle works again if the key is recreated. Ids start at 0x100, rise by 4 and are not reused
// after Close.
qxp::RegKeyHandle SimRegistry::AddHandle(qxw::RegRoot root, std::vector<std::string> parts, bool write) {
  uintptr_t id = m_nextHandle;
  m_nextHandle += 4;
  m_handles[id] = Handle{root, std::move(parts), write};
  return reinterpret_cast<qxp::RegKeyHandle>(id);
}

bool SimRegistry::Load(std::string_view fixture, std::string* error) {
  auto fail = [&](int line, const char* why) {
    if (error) *error = "registry fixture line " + std::to_string(line) + ": " + why;
    return false;
  };
  // Values go to the key named last. The pointer stays good while loading because nothing here
  // deletes keys.
  Node* current = nullptr;
  int lineNumber = 0;
  while (!fixture.empty()) {
    size_t end = fixture.find('\n');
    std::string_view line = Trim(fixture.substr(0, end));
    fixture = end == std::string_view::npos ? std::string_view() : fixture.substr(end + 1);
    // Counted before blank and comment lines are skipped, so error messages match the fixture's
    // own lines.
    ++lineNumber;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;

    if (line.front() == '[') {
      if (line.back() != ']') return fail(lineNumber, "a key line ends with ]");
      std::string_view path = line.substr(1, line.size() - 2);
      size_t slash = path.find('\\');
      std::string_view rootName = path.substr(0, slash);
      const RootName* root = nullptr;
      for (const RootName& r : kRootNames) {
        if (EqualsNoCase(rootName, r.longName) || EqualsNoCase(rootName, r.shortName)) root = &r;
      }
      if (!root) return fail(lineNumber, "unknown root key");
      std::vector<std::string> parts;
      std::string_view key = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
      if (SplitKey(key, &parts) != qxw::kErrorSuccess) return fail(lineNumber, "malformed key name");
      // The key is created even if no values follow, and naming an existing key adds to it.
      current = FindOrCreate(root->root, parts);
      continue;
    }

    if (!current) return fail(lineNumber, "a value before the first key");
    std::string name;
    std::string_view rest;
    if (line.front() == '@') {
      rest = line.substr(1);
    } else if (line.front() == '"') {
      // A value name ends at the first quote after its opening one, so it cannot contain a quote,
      // unlike the value text.
      size_t close = line.find('"', 1);
      if (close == std::string_view::npos) return fail(lineNumber, "unterminated value name");
      name = std::string(line.substr(1, close - 1));
      rest = line.substr(close + 1);
    } else {
      return fail(lineNumber, "expected [key], @= or \"name\"=");
    }
    rest = Trim(rest);
    if (rest.empty() || rest.front() != '=') return fail(lineNumber, "expected =");
    SimRegValue value;
    if (!ParseValue(Trim(rest.substr(1)), &value)) return fail(lineNumber, "malformed value");
    // The default value is stored under the empty name. A repeated name replaces the earlier
    // value.
    current->values[name] = std::move(value);
  }
  return true;
}

void SimRegistry::DumpNode(const Node& node, const std::string& path, std::string* out) const {
  // Only a root's path has no backslash. Roots always exist, so one without values gets no
  // heading, while an empty key below it does, or loading the dump would lose it.
  bool isRoot = path.find('\\') == std::string::npos;
  if (!isRoot || !node.values.empty()) {
    *out += "[" + path + "]\n";
    for (const auto& [name, value] : node.values) {
      *out += (name.empty() ? std::string("@") : "\"" + name + "\"") + "=" + FormatValue(value) + "\n";
    }
  }
  for (const auto& [name, child] : node.subkeys) DumpNode(*child, path + "\\" + name, out);
}

std::string SimRegistry::Dump() const {
  std::string out;
  for (const RootName& r : kRootNames) DumpNode(*RootNode(r.root), r.longName, &out);
  return out;
}

bool SimRegistry::KeyExists(qxw::RegRoot root, std::string_view key) const {
  std::vector<std::string> parts;
  return SplitKey(key, &parts) == qxw::kErrorSuccess && Find(root, parts) != nullptr;
}

// The pointer leads into the tree: it follows later changes to the value and dies when the key is
// deleted.
const SimRegValue* SimRegistry::FindValue(qxw::RegRoot root, std::string_view key,
                                          std::string_view name) const {
  std::vector<std::string> parts;
  if (SplitKey(key, &parts) != qxw::kErrorSuccess) return nullptr;
  Node* node = Find(root, parts);
  if (!node) return nullptr;
  auto it = node->values.find(name);
  return it == node->values.end() ? nullptr : &it->second;
}

std::optional<std::string> SimRegistry::GetString(qxw::RegRoot root, std::string_view key,
                                                  std::string_view name) const {
  const SimRegValue* v = FindValue(root, key, name);
  if (!v || (v->type != qxw::kRegSz && v->type != qxw::kRegExpandSz)) return std::nullopt;
  std::string text(v->data.begin(), v->data.end());
  // Removes one zero at most, so data stored without a terminator comes back whole.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::vector<std::string> SimRegistry::Subkeys(qxw::RegRoot root, std::string_view key) const {
  std::vector<std::string> names;
  std::vector<std::string> parts;
  if (SplitKey(key, &parts) != qxw::kErrorSuccess) return names;
  if (Node* node = Find(root, parts)) {
    for (const auto& [name, child] : node->subkeys) names.push_back(name);
  }
  return names;
}

// Creates missing keys on the way. A malformed key is ignored without a report.
void SimRegistry::SetValue(qxw::RegRoot root, std::string_view key, std::string_view name,
                           SimRegValue value) {
  std::vector<std::string> parts;
  if (SplitKey(key, &parts) != qxw::kErrorSuccess) return;
  if (Node* node = FindOrCreate(root, parts)) node->values[std::string(name)] = std::move(value);
}

bool SimRegistry::DeleteKey(qxw::RegRoot root, std::string_view key) {
  std::vector<std::string> parts;
  // A root has no parent to erase it from, so an empty path is refused.
  if (SplitKey(key, &parts) != qxw::kErrorSuccess || parts.empty()) return false;
  std::string last = parts.back();
  parts.pop_back();
  Node* parent = Find(root, parts);
  // Erasing the node frees everything below it, unlike Remove, which refuses a key that has
  // subkeys.
  return parent && parent->subkeys.erase(last) > 0;
}

uint32_t SimRegistry::Remove(qxw::RegRoot root, const char* subkey) {
  if (!RootNode(root)) return qxw::kErrorInvalidHandle;
  std::vector<std::string> parts;
  // A null subkey is treated like an empty one and names the root.
  if (uint32_t e = SplitKey(subkey ? subkey : "", &parts)) return e;
  // RegDeleteKeyA works in the program's own view.
  ApplyView(root, qxw::RegView::Default, &parts);
  if (parts.empty()) return qxw::kErrorInvalidParameter;
  Node* node = Find(root, parts);
  if (!node) return qxw::kErrorFileNotFound;
  // The key must be a leaf: with subkeys it is refused with the same code as a write denial.
  if (!node->subkeys.empty() || WriteDenied(root, parts)) return qxw::kErrorAccessDenied;
  // Copied before pop_back destroys the string. The parent lookup cannot fail, because the key
  // itself was just found.
  std::string last = parts.back();
  parts.pop_back();
  Find(root, parts)->subkeys.erase(last);
  return qxw::kErrorSuccess;
}

// Takes the stored path without applying a view. Open, Create and Remove consult the list but Set
// does not, so a handle opened for writing earlier keeps its right.
void SimRegistry::DenyWrites(qxw::RegRoot root, std::string_view key) {
  std::vector<std::string> parts;
  if (SplitKey(key, &parts) == qxw::kErrorSuccess) m_denied.insert(DeniedKey(root, parts, parts.size()));
}

uint32_t SimRegistry::Open(qxw::RegRoot root, const char* subkey, bool forWriting,
                           qxp::RegKeyHandle* key, qxw::RegView view) {
  *key = nullptr;
  if (!RootNode(root)) return qxw::kErrorInvalidHandle;
  std::vector<std::string> parts;
  if (uint32_t e = SplitKey(subkey ? subkey : "", &parts)) return e;
  ApplyView(root, view, &parts);
  // A missing key is reported before a denied one, and reading is not affected by denials.
  if (!Find(root, parts)) return qxw::kErrorFileNotFound;
  if (forWriting && WriteDenied(root, parts)) return qxw::kErrorAccessDenied;
  *key = AddHandle(root, std::move(parts), forWriting);
  return qxw::kErrorSuccess;
}

uint32_t SimRegistry::Create(qxw::RegRoot root, const char* subkey, qxp::RegKeyHandle* key,
                             qxw::RegView view) {
  *key = nullptr;
  if (!RootNode(root)) return qxw::kErrorInvalidHandle;
  std::vector<std::string> parts;
  if (uint32_t e = SplitKey(subkey ? subkey : "", &parts)) return e;
  ApplyView(root, view, &parts);
  // Checked before anything is created, so a refused call leaves the tree as it was. It applies
  // even when the key already exists, because the handle returned is always writable.
  if (WriteDenied(root, parts)) return qxw::kErrorAccessDenied;
  FindOrCreate(root, parts);
  *key = AddHandle(root, std::move(parts), true);
  return qxw::kErrorSuccess;
}

// Supports the usual two calls, one for the length and one for the data. Null data asks only for
// type and length; data without a size is an error.
uint32_t SimRegistry::Query(qxp::RegKeyHandle key, const char* name, uint32_t* type, void* data,
                            uint32_t* size) const {
  const Handle* h = FindHandle(key);
  if (!h) return qxw::kErrorInvalidHandle;
  Node* node = Find(h->root, h->path);
  if (!node) return qxw::kErrorKeyDeleted;
  if (data && !size) return qxw::kErrorInvalidParameter;
  auto it = node->values.find(std::string_view(name ? name : ""));
  if (it == node->values.end()) return qxw::kErrorFileNotFound;
  const SimRegValue& v = it->second;
  if (type) *type = v.type;
  if (!size) return qxw::kErrorSuccess;
  uint32_t length = static_cast<uint32_t>(v.data.size());
  // The caller's capacity is read before the true length overwrites it. For a stored "7.0" of 4
  // bytes and a capacity of 2, the size becomes 4, the result is kErrorMoreData and the buffer is
  // untouched.
  uint32_t capacity = *size;
  *size = length;
  if (!data) return qxw::kErrorSuccess;
  if (capacity < length) return qxw::kErrorMoreData;
  if (length) std::memcpy(data, v.data.data(), length);
  return qxw::kErrorSuccess;
}

uint32_t SimRegistry::Enum(qxp::RegKeyHandle key, uint32_t index, char* name,
                           uint32_t* nameSize) const {
  const Handle* h = FindHandle(key);
  if (!h) return qxw::kErrorInvalidHandle;
  Node* node = Find(h->root, h->path);
  if (!node) return qxw::kErrorKeyDeleted;
  if (!name || !nameSize) return qxw::kErrorInvalidParameter;
  if (index >= node->subkeys.size()) return qxw::kErrorNoMoreItems;
  auto it = node->subkeys.begin();
  // Each call walks from the first subkey, so an index is only a position in the current order and
  // shifts when keys are added or removed between calls.
  std::advance(it, index);
  const std::string& found = it->first;
  // The size counts the terminating zero on the way in but not on the way out: "Adobe" needs 6 and
  // reports 5. When the buffer is too small the size is left unchanged.
  if (found.size() + 1 > *nameSize) return qxw::kErrorMoreData;
  std::memcpy(name, found.c_str(), found.size() + 1);
  *nameSize = static_cast<uint32_t>(found.size());
  return qxw::kErrorSuccess;
}

// The right to write was settled when the handle was made, so only its flag is checked here.
uint32_t SimRegistry::Set(qxp::RegKeyHandle key, const char* name, SimRegValue value) {
  const Handle* h = FindHandle(key);
  if (!h) return qxw::kErrorInvalidHandle;
  if (!h->write) return qxw::kErrorAccessDenied;
  Node* node = Find(h->root, h->path);
  if (!node) return qxw::kErrorKeyDeleted;
  node->values[std::string(name ? name : "")] = std::move(value);
  return qxw::kErrorSuccess;
}

// Closing an unknown or already closed handle does nothing.
void SimRegistry::Close(qxp::RegKeyHandle key) { m_handles.erase(reinterpret_cast<uintptr_t>(key)); }

}  // namespace qxsim
