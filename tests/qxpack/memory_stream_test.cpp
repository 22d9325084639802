/*
 * Runs the same stdio calls on an ordinary file, on a MemoryStream and on a FileRegionStream, and
 * treats the ordinary file as the reference. Each case returns a string of what it read or
 * measured, and both that string and the bytes left behind must agree. A second test opens a
 * region on a read-only descriptor and checks that the failure reaches the caller.
 */
#include "tools/qxpack/lib/memory_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/qxpack/test_data.h"
#include "tools/qxpack/lib/file_region_stream.h"
#include "tools/qxpack/lib/host_file.h"

namespace qxpack {
namespace {

// The same calls on a file opened "w+b", on the memory stream and on a
// region of a file that starts past a head of other bytes leave the same
// bytes and read back the same; the head is left as it was.
TEST(MemoryStream, BehavesAsAFileOpenedForUpdate) {
  using Steps = std::function<std::string(std::FILE*)>;
  // The string is cut to the count fread returns, so asking for 100 bytes of an 11-byte file gives
  // 11.
  const auto read = [](std::FILE* f, size_t n) {
    std::string got(n, '\0');
    got.resize(std::fread(got.data(), 1, n, f));
    return got;
  };
  const struct {
    const char* what;
    Steps steps;
  } cases[] = {
      {"written, then read from the start",
       [&](std::FILE* f) {
         // C requires a seek or a flush between writing and reading on an update stream; here the
         // seek back to the start serves as that.
         std::fputs("hello world", f);
         std::fseek(f, 0, SEEK_SET);
         return read(f, 100);
       }},
      {"overwritten inside, then past the end",
       [&](std::FILE* f) {
         // The file becomes "0123456abcdef", 13 bytes. Four back from the end is offset 9, so
         // "cde" is read.
         std::fputs("0123456789", f);
         std::fseek(f, 7, SEEK_SET);
         std::fputs("abcdef", f);
         std::fseek(f, -4, SEEK_CUR);
         return read(f, 3);
       }},
      {"a seek past the end leaves zeros",
       [&](std::FILE* f) {
         // Six past the end of two bytes is offset 8, so the result is ten bytes with six zeros in
         // the middle.
         std::fputs("ab", f);
         std::fseek(f, 6, SEEK_END);
         std::fputs("cd", f);
         std::fseek(f, 0, SEEK_SET);
         return read(f, 100);
       }},
      {"the size from the end",
       [&](std::FILE* f) {
         // The byte put at offset 10 replaces one and must not change the size, which stays
         // 100000.
         const std::string big(100000, 'q');
         std::fwrite(big.data(), 1, big.size(), f);
         std::fseek(f, 10, SEEK_SET);
         std::fputc('x', f);
         std::fseek(f, 0, SEEK_END);
         return std::to_string(std::ftell(f));
       }},
      {"a seek before the start fails",
       [&](std::FILE* f) {
         // Position 2 less 3 would be -1. The seek fails and the position stays, which gives "12":
         // a 1 for the failure, then the offset 2.
         std::fputs("ab", f);
         return std::to_string(std::fseek(f, -3, SEEK_CUR) != 0) + std::to_string(std::ftell(f));
       }},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const std::filesystem::path path = dir.Path() / "file";
    // "w+b" truncates, so every case starts from an empty file although the path is reused.
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    const std::string fromFile = c.steps(file);
    std::fclose(file);
    MemoryStream memory(4);
    std::FILE* stream = memory.Open();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(c.steps(stream), fromFile) << c.what;
    // Closing flushes what stdio still holds, so Bytes() is compared only afterwards.
    EXPECT_EQ(std::fclose(stream), 0);
    std::vector<uint8_t> written;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(path, written, error));
    EXPECT_EQ(memory.Bytes(), written) << c.what;

    const std::string head = "PROGRAM HEAD";
    const std::filesystem::path program = dir.Path() / "program";
    ASSERT_TRUE(WriteWholeFile(program, head.data(), head.size(), error));
    const int fd = open(program.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Offset 0 of the region is offset 12 of the file, just past the head.
    FileRegionStream region(fd, head.size());
    std::FILE* regionStream = region.Open();
    ASSERT_NE(regionStream, nullptr);
    EXPECT_EQ(c.steps(regionStream), fromFile) << c.what;
    // The stream is closed before the descriptor because its last flush still writes through it.
    EXPECT_EQ(std::fclose(regionStream), 0);
    close(fd);
    EXPECT_EQ(region.Size(), written.size()) << c.what;
    std::vector<uint8_t> expected(head.begin(), head.end());
    expected.insert(expected.end(), written.begin(), written.end());
    std::vector<uint8_t> inProgram;
    ASSERT_TRUE(ReadWholeFile(program, inProgram, error));
    EXPECT_EQ(inProgram, expected) << c.what;
  }
}

// A write that cannot reach the file fails the stream's close, also when it
// was only gathered.
TEST(FileRegionStream, AWriteThatFailsFailsTheClose) {
  test::TempDir dir;
  const std::filesystem::path file = dir.Path() / "file";
  std::string error;
  ASSERT_TRUE(WriteWholeFile(file, "x", 1, error));
  for (const size_t size : {size_t{10}, size_t{200000}}) {
    // Opened for reading only, so any write to the descriptor fails.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    FileRegionStream region(fd, 1);
    std::FILE* stream = region.Open();
    ASSERT_NE(stream, nullptr);
    const std::string bytes(size, 'b');
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    // fclose runs here only when fwrite accepted everything; otherwise the next line closes the
    // stream. Either way it is closed exactly once, and closing twice would be undefined.
    EXPECT_FALSE(written && std::fclose(stream) == 0) << size;
    if (!written) std::fclose(stream);
    close(fd);
  }
}

}  // namespace
}  // namespace qxpack
