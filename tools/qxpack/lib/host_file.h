#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Small helpers for the files qxpack reads and writes on the host.
namespace qxpack {

// Every file qxpack reads must be a regular file: a device ("/dev/zero") or a
// FIFO is refused before a byte is read, and so is a file larger than
// `largest` (no package may reach 2 GiB).
inline constexpr uint64_t kLargestInputFile = 0x7FFFFFFFu;
// Manifests, skin descriptions, the agreement and the read-me: text a person
// wrote and the wizard shows, never this large.
inline constexpr uint64_t kLargestTextFile = 4u << 20;

bool ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                   std::string& error, uint64_t largest = kLargestInputFile);
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error);
bool WriteWholeFile(const std::filesystem::path& file, const void* data, size_t size,
                    std::string& error);

// False with "no such folder (FOLDER)" when the folder that is to hold
// `output` does not exist; nothing is created.
bool OutputFolderExists(const std::filesystem::path& output, std::string& error);

// Writes a file whole under a temporary name beside it and renames it into
// place, so that a reader (another qxpack run at the same time) sees the old
// file or the new one, never half of one; false, with nothing left behind,
// when it could not be written. The folders are made only when the write
// finds them missing. Safe from several threads at once.
bool WriteFileInPlace(const std::filesystem::path& file, const uint8_t* data, size_t size);

// A name beside `target` for writing before the final rename, so that a failed
// run never leaves a half-written file under the target's name.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target);

}  // namespace qxpack
