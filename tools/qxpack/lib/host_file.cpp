#include "tools/qxpack/lib/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qxpack {

bool ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                   std::string& error, uint64_t largest) {
  bytes.clear();
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    error = "is a folder, not a file";
    return false;
  }
  // Without blocking, so that a FIFO cannot hold qxpack until someone writes
  // to it; what was opened is then judged by itself, not by its name.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot open the file (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    error = "is not a regular file (a device, a FIFO or a socket)";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > largest) {
    close(fd);
    error = "is larger than " + std::to_string(largest) + " bytes";
    return false;
  }
  FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    close(fd);
    error = std::string("cannot open the file (") + std::strerror(errno) + ")";
    return false;
  }
  bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[65536];
  size_t got;
  // A file that grows while it is read still stops at the limit.
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0 && bytes.size() <= largest) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(stream) != 0;
  std::fclose(stream);
  if (failed) {
    error = "cannot read the file";
    return false;
  }
  if (bytes.size() > largest) {
    bytes.clear();
    error = "is larger than " + std::to_string(largest) + " bytes";
    return false;
  }
  return true;
}

bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes, error, kLargestTextFile)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

bool WriteWholeFile(const std::filesystem::path& file, const void* data, size_t size,
                    std::string& error) {
  FILE* stream = std::fopen(file.c_str(), "wb");
  if (stream == nullptr) {
    error = std::string("cannot create the file (") + std::strerror(errno) + ")";
    return false;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, stream) == size;
  const bool closed = std::fclose(stream) == 0;
  if (!written || !closed) {
    error = "cannot write the file";
    return false;
  }
  return true;
}

bool OutputFolderExists(const std::filesystem::path& output, std::string& error) {
  const std::filesystem::path folder = output.parent_path();
  std::error_code ec;
  if (folder.empty() || std::filesystem::is_directory(folder, ec)) return true;
  error = std::filesystem::exists(folder, ec) ? "not a folder (" + folder.string() + ")"
                                              : "no such folder (" + folder.string() + ")";
  return false;
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
  std::filesystem::path name = target;
  name += ".qxpack-" + std::to_string(static_cast<long>(getpid())) + ".tmp";
  return name;
}

}  // namespace qxpack
