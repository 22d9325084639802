#include "tools/pe/embed.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

namespace qxpe {
namespace {

// The stub's tree with the package's resource, its data given by `set`.
template <class SetData>
bool Prepare(PeImage& image, std::vector<uint8_t> stub, const EmbedOptions& options, SetData set,
             std::string* error) {
  if (!image.Load(std::move(stub), error)) return false;
  ResourceTree& tree = image.Resources();
  const ResourceKey type = ResourceKey::Name(kPackageResourceName);
  // One package per program: whatever an earlier embed left goes, in every language.
  tree.erase(type);
  set(tree[type][ResourceKey::Name(kPackageResourceName)][ResourceKey::Id(kLanguageNeutral)]);
  if (options.version) {
    tree.erase(ResourceKey::Id(kTypeVersion));
    tree[ResourceKey::Id(kTypeVersion)][ResourceKey::Id(1)][ResourceKey::Id(kVersionLanguage)].bytes =
        BuildVersionResource(*options.version);
  }
  if (options.icon) ReplaceIcons(tree, *options.icon);
  return true;
}

// Room for the head the stub is laid out into, made at once: a head grown
// as it is laid out copies the stub's bytes into fresh pages once more, and
// room reserved but never written costs nothing.
void MakeRoomForHead(ImageParts& parts, const std::vector<uint8_t>& stub) {
  parts.head.reserve(stub.size() * 2 + (size_t{1} << 20));
}

// The stub laid out around a package of `size` bytes.
bool LayOut(std::vector<uint8_t> stub, size_t size, const EmbedOptions& options, ImageParts* parts,
            std::string* error) {
  MakeRoomForHead(*parts, stub);
  PeImage image;
  const auto external = [size](ResourceData& data) { data.externalSize = static_cast<uint32_t>(size); };
  return Prepare(image, std::move(stub), options, external, error) && image.SaveParts(parts, error);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool WritePart(std::FILE* out, const uint8_t* data, size_t size, PeChecksum& sum) {
  sum.Add(data, size);
  return size == 0 || std::fwrite(data, 1, size, out) == size;
}

// A package the resource can carry: a 32-bit size, and never empty.
bool PackageSizeFits(uint64_t size, std::string* error) {
  if (size > 0 && size <= 0x7FFFFFFFu) return true;
  *error = "the package is empty or larger than 2 GiB";
  return false;
}

// The checksum, summed over the whole program, written into the head.
bool PutChecksum(ImageParts& parts, PeChecksum& sum, std::string* error) {
  if (parts.head.size() < uint64_t{parts.checksumOffset} + 4) {
    *error = "the stub's headers are not where its checksum is";
    return false;
  }
  const uint32_t value = sum.Finish();
  for (int i = 0; i < 4; ++i) parts.head[parts.checksumOffset + i] = static_cast<uint8_t>(value >> (8 * i));
  return true;
}

}  // namespace

bool EmbedPackage(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& package,
                  const EmbedOptions& options, std::vector<uint8_t>* out, std::string* error) {
  PeImage image;
  return Prepare(image, stub, options, [&package](ResourceData& data) { data.bytes = package; }, error) &&
         image.Save(out, error);
}

bool EmbedPackageFile(const std::vector<uint8_t>& stub, const std::string& packageFile, const EmbedOptions& options,
                      const std::string& output, std::string* error) {
  File package(std::fopen(packageFile.c_str(), "rb"));
  if (!package || std::fseek(package.get(), 0, SEEK_END) != 0) {
    *error = packageFile + ": cannot read the package";
    return false;
  }
  const long size = std::ftell(package.get());
  if (size <= 0 || size > 0x7FFFFFFFL || std::fseek(package.get(), 0, SEEK_SET) != 0) {
    *error = packageFile + ": cannot read the package";
    return false;
  }
  ImageParts parts;
  if (!LayOut(stub, static_cast<size_t>(size), options, &parts, error)) return false;
  File out(std::fopen(output.c_str(), "wb"));
  if (!out) {
    *error = output + ": cannot create the file";
    return false;
  }
  PeChecksum sum(parts.checksumOffset);
  bool written = WritePart(out.get(), parts.head.data(), parts.head.size(), sum);
  // Filled by fread as it goes: a buffer zeroed first would be written twice.
  const size_t pieceSize = std::min<size_t>(parts.externalSize, size_t{1} << 20);
  const std::unique_ptr<uint8_t[]> piece(new uint8_t[pieceSize]);
  for (uint32_t left = parts.externalSize; written && left > 0;) {
    const size_t n = std::min<size_t>(left, pieceSize);
    if (std::fread(piece.get(), 1, n, package.get()) != n) {
      *error = packageFile + ": cannot read the package";
      return false;
    }
    written = WritePart(out.get(), piece.get(), n, sum);
    left -= static_cast<uint32_t>(n);
  }
  written = written && WritePart(out.get(), parts.tail.data(), parts.tail.size(), sum);
  uint8_t checksum[4];
  const uint32_t value = sum.Finish();
  for (int i = 0; i < 4; ++i) checksum[i] = static_cast<uint8_t>(value >> (8 * i));
  written = written && std::fseek(out.get(), static_cast<long>(parts.checksumOffset), SEEK_SET) == 0 &&
            std::fwrite(checksum, 1, 4, out.get()) == 4;
  if (std::fclose(out.release()) != 0 || !written) {
    *error = output + ": cannot write the file";
    return false;
  }
  return true;
}

bool EmbedPackageBytes(std::vector<uint8_t> stub, const uint8_t* package, size_t size,
                       const EmbedOptions& options, const std::string& output, std::string* error) {
  if (!PackageSizeFits(size, error)) return false;
  ImageParts parts;
  if (!LayOut(std::move(stub), size, options, &parts, error)) return false;
  PeChecksum sum(parts.checksumOffset);
  sum.Add(parts.head.data(), parts.head.size());
  sum.Add(package, size);
  sum.Add(parts.tail.data(), parts.tail.size());
  if (!PutChecksum(parts, sum, error)) return false;
  File out(std::fopen(output.c_str(), "wb"));
  if (!out) {
    *error = output + ": cannot create the file";
    return false;
  }
  const auto write = [&out](const uint8_t* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, out.get()) == n; };
  const bool written =
      write(parts.head.data(), parts.head.size()) && write(package, size) && write(parts.tail.data(), parts.tail.size());
  if (std::fclose(out.release()) != 0 || !written) {
    *error = output + ": cannot write the file";
    return false;
  }
  return true;
}

bool EmbedPackageWritten(std::vector<uint8_t> stub, const EmbedOptions& options, const std::string& output,
                         const PackageWriter& write, std::string* error) {
  PeImage image;
  const auto packageData = [&image]() -> ResourceData& {
    return image.Resources()[ResourceKey::Name(kPackageResourceName)][ResourceKey::Name(kPackageResourceName)]
                            [ResourceKey::Id(kLanguageNeutral)];
  };
  // Laid out first around a package of one byte, for where the package goes.
  ImageParts parts;
  MakeRoomForHead(parts, stub);
  if (!Prepare(image, std::move(stub), options, [](ResourceData& data) { data.externalSize = 1; }, error) ||
      !image.SaveParts(&parts, error)) {
    return false;
  }
  const uint64_t at = parts.head.size();
  const int fd = open(output.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = output + ": cannot create the file";
    return false;
  }
  uint64_t size = 0;
  bool ok = write(fd, at, &size, error) && PackageSizeFits(size, error);
  if (ok) {
    packageData().externalSize = static_cast<uint32_t>(size);
    ok = image.SaveParts(&parts, error);
  }
  if (ok && parts.head.size() != at) {
    *error = "the stub's layout moves with the package's size";
    ok = false;
  }
  if (ok) {
    // The package as the file holds it, read back in pieces.
    PeChecksum sum(parts.checksumOffset);
    sum.Add(parts.head.data(), parts.head.size());
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(size, uint64_t{64} << 10)));
    for (uint64_t done = 0; ok && done < size;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, piece.size()));
      const ssize_t got = pread(fd, piece.data(), n, static_cast<off_t>(at + done));
      if (got < 0 && errno == EINTR) continue;
      ok = got > 0;
      if (ok) {
        sum.Add(piece.data(), static_cast<size_t>(got));
        done += static_cast<uint64_t>(got);
      }
    }
    sum.Add(parts.tail.data(), parts.tail.size());
    const auto put = [fd](const std::vector<uint8_t>& bytes, uint64_t offset) {
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
      }
      return true;
    };
    if (!ok) *error = output + ": cannot write the file";
    ok = ok && PutChecksum(parts, sum, error);
    if (ok) {
      // Whatever the writer left past the package's end goes.
      ok = put(parts.head, 0) && put(parts.tail, at + size) &&
           ftruncate(fd, static_cast<off_t>(at + size + parts.tail.size())) == 0;
      if (!ok) *error = output + ": cannot write the file";
    }
  }
  if (close(fd) != 0 && ok) {
    *error = output + ": cannot write the file";
    ok = false;
  }
  return ok;
}

bool FindPackage(const std::vector<uint8_t>& exe, std::vector<uint8_t>* package, std::string* error) {
  PeImage image;
  if (!image.Load(exe, error)) return false;
  const auto type = image.Resources().find(ResourceKey::Name(kPackageResourceName));
  if (type != image.Resources().end()) {
    const auto name = type->second.find(ResourceKey::Name(kPackageResourceName));
    if (name != type->second.end() && !name->second.empty()) {
      *package = name->second.begin()->second.bytes;
      return true;
    }
  }
  *error = "the program carries no package";
  return false;
}

}  // namespace qxpe
