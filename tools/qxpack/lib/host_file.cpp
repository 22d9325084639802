#include "tools/qxpack/lib/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qxpack {

bool ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                   std::string& error, uint64_t largest) {
  bytes.clear();
  // Without blocking, so that a FIFO cannot hold qxpack until someone writes
  // to it; what was opened is then judged by itself, not by its name.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    struct stat info {};
    // A folder that may not be listed cannot be opened at all.
    error = why != ENOENT && stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
                ? "is a folder, not a file"
                : std::string("cannot open the file (") + std::strerror(why) + ")";
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    error = S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file (a device, a FIFO or a socket)";
    return false;
  }
  if (static_cast<uint64_t>(info.st_size) > largest) {
    close(fd);
    error = "is larger than " + std::to_string(largest) + " bytes";
    return false;
  }
  // Room for one byte more than the file had, so that its end is met at
  // once; a file that grows while it is read still stops at the limit.
  bytes.resize(static_cast<size_t>(info.st_size) + 1);
  size_t done = 0;
  bool failed = false;
  for (;;) {
    if (done == bytes.size()) {
      if (done > largest) break;
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(done + 65536, largest + 1)));
    }
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    done += static_cast<size_t>(got);
  }
  close(fd);
  bytes.resize(done);
  if (failed) {
    bytes.clear();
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

bool WriteFileInPlace(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  static std::atomic<unsigned> serial{0};
  std::filesystem::path temporary = file;
  temporary += "." + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(serial++) + ".tmp";
  const auto create = [&] { return open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); };
  int fd = create();
  if (fd < 0 && errno == ENOENT) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    fd = create();
  }
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < size;) {
    const ssize_t put = write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    if (ok) done += static_cast<size_t>(put);
  }
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), file.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
  std::filesystem::path name = target;
  name += ".qxpack-" + std::to_string(static_cast<long>(getpid())) + ".tmp";
  return name;
}

}  // namespace qxpack
