#include "platform/sim/sim_drives.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/sim/sim_text.h"
#include "platform/win_system_constants.h"

namespace qxsim {
namespace fs = std::filesystem;

namespace {

// Reported for a drive whose free space no test has set: comfortably more
// than any simulated installation needs.
constexpr uint64_t kDefaultFreeBytes = 20ull << 30;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsInvalidNameChar(unsigned char c) {
  return c < 32 || std::strchr("<>:\"|?*", c) != nullptr;
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

bool IsLink(const fs::path& p) {
  std::error_code ec;
  return fs::is_symlink(p, ec);
}

// The entry of folder whose name equals name without regard to case; an exact
// match wins, otherwise the smallest matching name, so that a host folder
// holding names that differ only in case resolves the same way every time.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
  if (Exists(folder / name)) return name;
  std::optional<std::string> best;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualsNoCase(entry, name) && (!best || entry < *best)) best = entry;
  }
  return best;
}

struct OpenMode {
  int flags = 0;
  bool write = false;
  bool create = false;
};

bool ParseMode(const char* mode, OpenMode* out) {
  if (!mode || !*mode) return false;
  bool plus = false;
  for (const char* c = mode + 1; *c; ++c) {
    if (*c == '+') {
      plus = true;
    } else if (*c != 'b' && *c != 't') {
      return false;
    }
  }
  switch (mode[0]) {
    case 'r':
      out->flags = plus ? O_RDWR : O_RDONLY;
      out->write = plus;
      break;
    case 'w':
      out->flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      out->write = out->create = true;
      break;
    case 'a':
      out->flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      out->write = out->create = true;
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace

struct SimDrives::Shared {
  struct Drive {
    fs::path host;
    bool readOnly = false;
    bool budgeted = false;  // writes use up freeBytes
    uint64_t freeBytes = kDefaultFreeBytes;
  };
  std::map<char, Drive> drives;
  std::set<std::string> heldOpen;
  std::set<std::string> deniedFiles;
  std::set<std::string> deniedFolders;
  std::map<std::string, uint64_t> writeLimits;
  std::map<std::string, int> openStreams;
  // Files whose attributes were set; the others read as archive.
  std::map<std::string, uint32_t> attributes;
};

struct SimDrives::Resolved {
  uint32_t error = qxw::kErrorSuccess;
  char drive = 0;
  std::vector<std::string> parts;
  bool trailingSeparator = false;
  std::string key;  // "C:\DIR\FILE": the identity of the path for the fault tables
  fs::path host;
  const Shared::Drive* mapping = nullptr;
};

namespace {

// One stream opened through the drives: a host file descriptor under a
// stdio stream of its own (fopencookie), so that writes can be refused inside
// the simulation and the drives know which files are open.
struct StreamCookie {
  std::shared_ptr<SimDrives::Shared> shared;
  int fd = -1;
  char drive = 0;
  std::string key;
  bool limited = false;
  uint64_t remaining = 0;
};

ssize_t CookieRead(void* cookie, char* buffer, size_t size) {
  auto* c = static_cast<StreamCookie*>(cookie);
  ssize_t n;
  do {
    n = ::read(c->fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t CookieWrite(void* cookie, const char* data, size_t size) {
  auto* c = static_cast<StreamCookie*>(cookie);
  size_t allowed = size;
  if (c->limited && c->remaining < allowed) allowed = static_cast<size_t>(c->remaining);
  auto drive = c->shared->drives.find(c->drive);
  if (drive == c->shared->drives.end()) {
    errno = EIO;
    return 0;
  }
  if (drive->second.budgeted && drive->second.freeBytes < allowed) {
    allowed = static_cast<size_t>(drive->second.freeBytes);
  }
  // A cookie's write reports failure as 0 bytes, never as a negative count.
  if (allowed == 0) {
    errno = ENOSPC;
    return 0;
  }
  size_t done = 0;
  while (done < allowed) {
    ssize_t n = ::write(c->fd, data + done, allowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (c->limited) c->remaining -= done;
  if (drive->second.budgeted) drive->second.freeBytes -= done;
  if (done < size) errno = ENOSPC;
  return static_cast<ssize_t>(done);
}

int CookieSeek(void* cookie, off64_t* position, int whence) {
  auto* c = static_cast<StreamCookie*>(cookie);
  off_t at = ::lseek(c->fd, static_cast<off_t>(*position), whence);
  if (at < 0) return -1;
  *position = at;
  return 0;
}

int CookieClose(void* cookie) {
  auto* c = static_cast<StreamCookie*>(cookie);
  int rc = ::close(c->fd);
  auto open = c->shared->openStreams.find(c->key);
  if (open != c->shared->openStreams.end() && --open->second == 0) {
    c->shared->openStreams.erase(open);
  }
  delete c;
  return rc;
}

}  // namespace

SimDrives::SimDrives() : m_shared(std::make_shared<Shared>()) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qxsim-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data())) {
    m_tempRoot = buffer.data();
  } else {
    std::fprintf(stderr, "sim: cannot create a temporary folder from %s\n", pattern.c_str());
    std::abort();
  }
  AddDrive('C');
}

SimDrives::~SimDrives() {
  std::error_code ec;
  fs::remove_all(m_tempRoot, ec);
}

void SimDrives::AddDrive(char letter) {
  char upper = static_cast<char>(FoldUpper(static_cast<unsigned char>(letter)));
  fs::path folder = m_tempRoot / std::string(1, upper);
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  MapDrive(upper, folder);
}

void SimDrives::MapDrive(char letter, const fs::path& hostFolder) {
  Shared::Drive drive;
  drive.host = hostFolder;
  m_shared->drives[static_cast<char>(FoldUpper(static_cast<unsigned char>(letter)))] = drive;
}

void SimDrives::RemoveDrive(char letter) {
  m_shared->drives.erase(static_cast<char>(FoldUpper(static_cast<unsigned char>(letter))));
}

void SimDrives::SetFreeBytes(char letter, uint64_t bytes) {
  auto it = m_shared->drives.find(static_cast<char>(FoldUpper(static_cast<unsigned char>(letter))));
  if (it == m_shared->drives.end()) return;
  it->second.budgeted = true;
  it->second.freeBytes = bytes;
}

void SimDrives::SetReadOnly(char letter, bool readOnly) {
  auto it = m_shared->drives.find(static_cast<char>(FoldUpper(static_cast<unsigned char>(letter))));
  if (it != m_shared->drives.end()) it->second.readOnly = readOnly;
}

uint32_t SimDrives::LogicalDrives() const {
  uint32_t mask = 0;
  for (const auto& [letter, drive] : m_shared->drives) {
    if (letter >= 'A' && letter <= 'Z') mask |= 1u << (letter - 'A');
  }
  return mask;
}

SimDrives::Resolved SimDrives::Resolve(std::string_view path) const {
  Resolved r;
  if (path.size() >= qxw::kMaxPath) {
    r.error = qxw::kErrorFilenameExcedRange;
    return r;
  }
  unsigned char letter = path.size() >= 2 ? FoldUpper(static_cast<unsigned char>(path[0])) : 0;
  if (letter < 'A' || letter > 'Z' || path[1] != ':') {
    r.error = qxw::kErrorPathNotFound;
    return r;
  }
  r.drive = static_cast<char>(letter);
  r.key = std::string(1, r.drive) + ":";
  std::string_view rest = path.substr(2);
  r.trailingSeparator = !rest.empty() && IsSeparator(rest.back());
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::string part(rest.substr(i, j - i));
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!r.parts.empty()) r.parts.pop_back();
      continue;
    }
    // Windows drops one period that ends a name ("Folder." is "Folder").
    if (part.size() >= 2 && part.back() == '.' && part[part.size() - 2] != '.') part.pop_back();
    r.parts.push_back(part);
  }
  // ... and, unless the path ends in a separator, every period and space
  // that ends it ("x. . " is "x", "Folder\..." is "Folder").
  if (!r.trailingSeparator && !r.parts.empty()) {
    std::string& last = r.parts.back();
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    if (last.empty()) r.parts.pop_back();
  }
  for (const std::string& part : r.parts) {
    // The file systems take names of at most 255 characters.
    if (part.size() > 255) {
      r.error = qxw::kErrorFilenameExcedRange;
      return r;
    }
    for (unsigned char c : part) {
      if (IsInvalidNameChar(c)) {
        r.error = qxw::kErrorInvalidName;
        return r;
      }
    }
  }
  for (const std::string& part : r.parts) r.key += "\\" + UpperCase(part);

  auto drive = m_shared->drives.find(r.drive);
  if (drive == m_shared->drives.end()) {
    r.error = qxw::kErrorPathNotFound;
    return r;
  }
  r.mapping = &drive->second;
  r.host = drive->second.host;
  bool found = true;
  for (const std::string& part : r.parts) {
    std::optional<std::string> entry;
    if (found && IsDirectory(r.host)) entry = FindEntry(r.host, part);
    found = entry.has_value();
    r.host /= found ? *entry : part;
  }
  return r;
}

fs::path SimDrives::HostPath(std::string_view windowsPath) const {
  Resolved r = Resolve(windowsPath);
  return r.error ? fs::path() : r.host;
}

std::string SimDrives::CanonicalPath(std::string_view windowsPath) const {
  Resolved r = Resolve(windowsPath);
  if (r.error || !Exists(r.host)) return {};
  std::string out = std::string(1, r.drive) + ":";
  for (const fs::path& name : r.host.lexically_relative(r.mapping->host)) {
    if (name != ".") out += "\\" + name.string();
  }
  if (r.parts.empty()) out += "\\";
  return out;
}

bool SimDrives::MakeDirectoryLink(std::string_view link, std::string_view target) {
  Resolved l = Resolve(link);
  Resolved t = Resolve(target);
  if (l.error || t.error || l.parts.empty() || Exists(l.host) || !IsDirectory(l.host.parent_path()) ||
      !IsDirectory(t.host)) {
    return false;
  }
  std::error_code ec;
  fs::create_directory_symlink(fs::absolute(t.host), l.host, ec);
  return !ec;
}

void SimDrives::SetHeldOpen(std::string_view path, bool heldOpen) {
  std::string key = Resolve(path).key;
  if (heldOpen) {
    m_shared->heldOpen.insert(key);
  } else {
    m_shared->heldOpen.erase(key);
  }
}

void SimDrives::DenyFileCreation(std::string_view path) { m_shared->deniedFiles.insert(Resolve(path).key); }

void SimDrives::FailWritesAfter(std::string_view path, uint64_t bytes) {
  m_shared->writeLimits[Resolve(path).key] = bytes;
}

void SimDrives::DenyFolderCreation(std::string_view path) {
  m_shared->deniedFolders.insert(Resolve(path).key);
}

uint32_t SimDrives::MakeDirectory(const char* path) {
  // CreateDirectoryA leaves room for an 8.3 name below the folder: its
  // paths are at most MAX_PATH - 12 characters long.
  if (path && std::strlen(path) > qxw::kMaxPath - 12) return qxw::kErrorFilenameExcedRange;
  Resolved r = Resolve(path ? path : "");
  if (r.error) return r.error;
  if (Exists(r.host)) return qxw::kErrorAlreadyExists;
  if (!IsDirectory(r.host.parent_path())) return qxw::kErrorPathNotFound;
  if (r.mapping->readOnly || m_shared->deniedFolders.count(r.key)) return qxw::kErrorAccessDenied;
  std::error_code ec;
  if (!fs::create_directory(r.host, ec)) return qxw::kErrorAccessDenied;
  return qxw::kErrorSuccess;
}

bool SimDrives::DeleteDirectory(const char* path) {
  Resolved r = Resolve(path ? path : "");
  if (r.error || r.parts.empty() || !IsDirectory(r.host) || r.mapping->readOnly) return false;
  std::error_code ec;
  // RemoveDirectoryA takes a link away whatever its target holds.
  if (IsLink(r.host)) return fs::remove(r.host, ec);
  if (!fs::is_empty(r.host, ec) || ec) return false;
  return fs::remove(r.host, ec);
}

uint32_t SimDrives::FileAttributes(const char* path) const {
  Resolved r = Resolve(path ? path : "");
  if (r.error) return qxw::kInvalidFileAttributes;
  uint32_t link = IsLink(r.host) ? qxw::kFileAttributeReparsePoint : 0;
  if (IsDirectory(r.host)) return qxw::kFileAttributeDirectory | link;
  if (IsRegularFile(r.host) && !r.trailingSeparator) {
    auto set = m_shared->attributes.find(r.key);
    uint32_t own = set == m_shared->attributes.end() ? qxw::kFileAttributeArchive : set->second;
    return own | link | (r.mapping->readOnly ? qxw::kFileAttributeReadOnly : 0);
  }
  return qxw::kInvalidFileAttributes;
}

// A file that arrives under a name brings its own attributes.
void SimDrives::MoveAttributes(const std::string& from, const std::string& to) {
  std::map<std::string, uint32_t>& attributes = m_shared->attributes;
  auto moved = attributes.find(from);
  const bool set = moved != attributes.end();
  const uint32_t own = set ? moved->second : 0;
  if (set) attributes.erase(moved);
  attributes.erase(to);
  if (set) attributes[to] = own;
}

bool SimDrives::ChangeFileAttributes(const char* path, uint32_t attributes) {
  Resolved r = Resolve(path ? path : "");
  if (r.error || r.trailingSeparator || !IsRegularFile(r.host) || r.mapping->readOnly) return false;
  constexpr uint32_t kSettable = qxw::kFileAttributeReadOnly | qxw::kFileAttributeHidden |
                                 qxw::kFileAttributeSystem | qxw::kFileAttributeArchive;
  uint32_t own = attributes & kSettable;
  m_shared->attributes[r.key] = own ? own : qxw::kFileAttributeNormal;
  return true;
}

bool SimDrives::FreeDiskBytes(const char* path, uint64_t* bytes) const {
  Resolved r = Resolve(path ? path : "");
  if (r.error || !IsDirectory(r.host)) return false;
  *bytes = r.mapping->freeBytes;
  return true;
}

std::FILE* SimDrives::OpenFile(const char* path, const char* mode) {
  OpenMode m;
  if (!ParseMode(mode, &m)) {
    errno = EINVAL;
    return nullptr;
  }
  Resolved r = Resolve(path ? path : "");
  if (r.error || r.parts.empty() || r.trailingSeparator) {
    errno = ENOENT;
    return nullptr;
  }
  if (m_shared->heldOpen.count(r.key) || IsDirectory(r.host)) {
    errno = EACCES;
    return nullptr;
  }
  bool exists = IsRegularFile(r.host);
  if (!exists && (!m.create || !IsDirectory(r.host.parent_path()))) {
    errno = ENOENT;
    return nullptr;
  }
  if (m.write && (r.mapping->readOnly || m_shared->deniedFiles.count(r.key))) {
    errno = EACCES;
    return nullptr;
  }
  if (exists) {
    auto set = m_shared->attributes.find(r.key);
    const uint32_t own = set == m_shared->attributes.end() ? 0 : set->second;
    const bool replaces = (m.flags & O_TRUNC) != 0;
    if ((m.write && (own & qxw::kFileAttributeReadOnly)) ||
        (replaces && (own & (qxw::kFileAttributeHidden | qxw::kFileAttributeSystem)))) {
      errno = EACCES;
      return nullptr;
    }
    // A file written anew loses what it had; one opened to change keeps it.
    if (replaces && set != m_shared->attributes.end()) m_shared->attributes.erase(set);
  }
  int fd = ::open(r.host.c_str(), m.flags | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;

  auto* cookie = new StreamCookie;
  cookie->shared = m_shared;
  cookie->fd = fd;
  cookie->drive = r.drive;
  cookie->key = r.key;
  auto limit = m_shared->writeLimits.find(r.key);
  if (limit != m_shared->writeLimits.end()) {
    cookie->limited = true;
    cookie->remaining = limit->second;
  }
  cookie_io_functions_t functions{CookieRead, CookieWrite, CookieSeek, CookieClose};
  std::FILE* stream = ::fopencookie(cookie, mode, functions);
  if (!stream) {
    ::close(fd);
    delete cookie;
    return nullptr;
  }
  // A refused write must show in the fwrite that made it, not in a later
  // flush, so streams that can be refused keep no buffer.
  if (cookie->limited || r.mapping->budgeted) std::setvbuf(stream, nullptr, _IONBF, 0);
  ++m_shared->openStreams[r.key];
  return stream;
}

bool SimDrives::RemoveFile(const char* path) {
  Resolved r = Resolve(path ? path : "");
  if (r.error || r.trailingSeparator || !IsRegularFile(r.host) || r.mapping->readOnly) return false;
  // The C runtime opens files without delete sharing, so a file that any
  // program (this one included) holds open cannot be deleted.
  if (m_shared->heldOpen.count(r.key) || m_shared->openStreams.count(r.key)) return false;
  auto set = m_shared->attributes.find(r.key);
  if (set != m_shared->attributes.end() && (set->second & qxw::kFileAttributeReadOnly)) return false;
  std::error_code ec;
  if (!fs::remove(r.host, ec)) return false;
  if (set != m_shared->attributes.end()) m_shared->attributes.erase(set);
  return true;
}

bool SimDrives::RenameFile(const char* from, const char* to) {
  Resolved a = Resolve(from ? from : "");
  Resolved b = Resolve(to ? to : "");
  if (a.error || b.error || a.parts.empty() || b.parts.empty()) return false;
  if (a.drive != b.drive || a.mapping->readOnly || !Exists(a.host)) return false;
  if (m_shared->heldOpen.count(a.key) || m_shared->openStreams.count(a.key)) return false;
  if (m_shared->heldOpen.count(b.key)) return false;
  // Unlike POSIX, the new name must not exist, unless it is the same file
  // with its name in another case.
  if (a.key != b.key && Exists(b.host)) return false;
  if (!IsDirectory(b.host.parent_path())) return false;
  // The new name is taken as written, also when only its case changes.
  fs::path target = b.host.parent_path() / b.parts.back();
  std::error_code ec;
  fs::rename(a.host, target, ec);
  if (ec) return false;
  MoveAttributes(a.key, b.key);
  return true;
}

bool SimDrives::MoveFileReplacing(const char* from, const char* to) {
  Resolved a = Resolve(from ? from : "");
  Resolved b = Resolve(to ? to : "");
  if (a.error || b.error || a.parts.empty() || b.parts.empty() || a.trailingSeparator || b.trailingSeparator) {
    return false;
  }
  if (a.drive != b.drive || a.mapping->readOnly || !IsRegularFile(a.host)) return false;
  if (m_shared->heldOpen.count(a.key) || m_shared->openStreams.count(a.key)) return false;
  if (m_shared->heldOpen.count(b.key) || m_shared->openStreams.count(b.key) || m_shared->deniedFiles.count(b.key)) {
    return false;
  }
  if (IsDirectory(b.host) || !IsDirectory(b.host.parent_path())) return false;
  auto replaced = m_shared->attributes.find(b.key);
  if (replaced != m_shared->attributes.end() && (replaced->second & qxw::kFileAttributeReadOnly)) return false;
  // A file already there keeps the name it has on disk.
  fs::path target = IsRegularFile(b.host) ? b.host : b.host.parent_path() / b.parts.back();
  std::error_code ec;
  fs::rename(a.host, target, ec);
  if (ec) return false;
  MoveAttributes(a.key, b.key);
  return true;
}

bool SimDrives::CopyFileTo(const char* from, const char* to) {
  Resolved a = Resolve(from ? from : "");
  Resolved b = Resolve(to ? to : "");
  if (a.error || b.error || a.trailingSeparator || b.trailingSeparator || b.parts.empty()) return false;
  if (!IsRegularFile(a.host) || m_shared->heldOpen.count(a.key)) return false;
  if (Exists(b.host) || !IsDirectory(b.host.parent_path())) return false;
  if (b.mapping->readOnly || m_shared->deniedFiles.count(b.key)) return false;
  std::error_code ec;
  uint64_t size = fs::file_size(a.host, ec);
  if (ec) return false;
  auto drive = m_shared->drives.find(b.drive);
  if (drive->second.budgeted && drive->second.freeBytes < size) return false;
  fs::copy_file(a.host, b.host.parent_path() / b.parts.back(), ec);
  if (ec) return false;
  if (drive->second.budgeted) drive->second.freeBytes -= size;
  return true;
}

bool SimDrives::ListFolder(const char* folder, std::vector<std::pair<std::string, bool>>* entries) const {
  entries->clear();
  Resolved r = Resolve(folder ? folder : "");
  if (r.error || !IsDirectory(r.host)) return false;
  std::error_code ec;
  for (fs::directory_iterator it(r.host, ec), end; !ec && it != end; it.increment(ec)) {
    entries->emplace_back(it->path().filename().string(), IsDirectory(it->path()));
  }
  if (ec) return false;
  std::sort(entries->begin(), entries->end(),
            [](const auto& x, const auto& y) { return UpperCase(x.first) < UpperCase(y.first); });
  return true;
}

int SimDrives::OpenStreamCount() const {
  int count = 0;
  for (const auto& [key, n] : m_shared->openStreams) count += n;
  return count;
}

}  // namespace qxsim
