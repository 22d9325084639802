#include "uninstall/install_folder.h"

#include <algorithm>
#include <cctype>

namespace {

char FoldUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool StartsWith(const std::vector<std::string>& whole, const std::vector<std::string>& prefix) {
  return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

}  // namespace

CInstallFolder::CInstallFolder(const std::string& folder) : m_path(folder) {
  while (!m_path.empty() && IsSeparator(m_path.back())) m_path.pop_back();
  m_pieces = Split(folder);
  if (m_pieces.size() < 2) m_pieces.clear();
}

std::vector<std::string> CInstallFolder::Split(const std::string& path) {
  // Only "X:\" paths: relative, drive-relative and network paths would name
  // different things depending on where the program runs.
  if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
      !IsSeparator(path[2])) {
    return {};
  }
  std::vector<std::string> pieces{std::string{FoldUpper(path[0]), ':'}};
  size_t i = 3;
  while (i <= path.size()) {
    size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string name = path.substr(i, end - i);
    i = end + 1;
    if (name.empty()) continue;
    if (name.find_first_not_of(". ") == std::string::npos) return {};
    if (name.find(':') != std::string::npos) return {};
    while (name.back() == '.' || name.back() == ' ') name.pop_back();
    for (char& c : name) c = FoldUpper(c);
    pieces.push_back(name);
  }
  return pieces;
}

std::string CInstallFolder::Parent(const std::string& path) {
  size_t last = path.find_last_of('\\');
  return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::vector<std::string> CInstallFolder::SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool CInstallFolder::SamePath(const std::string& a, const std::string& b) {
  std::vector<std::string> x = Split(a);
  return !x.empty() && x == Split(b);
}

bool CInstallFolder::Contains(const std::string& path) const {
  if (m_pieces.empty()) return false;
  std::vector<std::string> pieces = Split(path);
  return pieces.size() > m_pieces.size() && StartsWith(pieces, m_pieces);
}

bool CInstallFolder::IsOnTheWay(const std::string& path) const {
  if (m_pieces.empty()) return false;
  std::vector<std::string> pieces = Split(path);
  if (pieces.size() < 2) return false;
  return StartsWith(pieces, m_pieces) || StartsWith(m_pieces, pieces);
}

std::vector<std::string> CInstallFolder::FoldersBetween(const std::string& path) const {
  std::vector<std::string> folders;
  if (!Contains(path)) return folders;
  std::vector<std::string> pieces = Split(path);
  std::string folder = m_path;
  for (size_t i = m_pieces.size(); i + 1 < pieces.size(); ++i) {
    folder += "\\" + pieces[i];
    folders.push_back(folder);
  }
  return folders;
}
