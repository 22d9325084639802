#pragma once
#include <cstdlib>
#include <cstring>

#include "storage/format.h"
#include "storage/storage.h"
#include "storage/zip_block.h"
#include "storage/zip_reader.h"

// Reads every path of an open storage with every getter (the wrong kinds
// included) and unpacks every block; the answers are checked only for
// consistency, the point is that none of it leaves the container's bytes.
inline void ReadEverything(CQXF_Storage& storage) {
  for (uint32_t i = 0; i < storage.GetPathCount(); ++i) {
    const CQXF_String path = storage.GetPath(i);
    const uint8_t kind = storage.GetType(path);
    uint8_t byte;
    uint16_t word;
    uint32_t dword;
    double number;
    CQXF_String text;
    CQXF_Mem block;
    if (storage.GetByte(path, byte) != (kind == qxfmt::kKindByte)) std::abort();
    if (storage.GetWord(path, word) != (kind == qxfmt::kKindWord)) std::abort();
    if (storage.GetDWord(path, dword) != (kind == qxfmt::kKindDWord)) std::abort();
    if (storage.GetDouble(path, number) != (kind == qxfmt::kKindDouble)) std::abort();
    if (storage.GetString(path, text)) {
      if (text.GetBuffer()[text.GetLength()] != 0) std::abort();
    }
    if (storage.GetBlock(path, block)) {
      CQXF_ZipBlock unpack;
      CQXF_Mem out;
      unpack.SetInput(block);
      unpack.SetOutput(&out);
      unpack.SetMode(CQXF_ZipBlock::kUnpack);
      const bool whole = unpack.Process();
      // What unpacks piece by piece unpacks whole, to the same bytes.
      CQXF_ZipReader reader;
      if (reader.Open(storage, path)) {
        uint8_t piece[4096];
        uint32_t at = 0;
        bool read = true;
        bool same = whole;
        do {
          const uint32_t n = reader.GetRemaining() < sizeof piece ? reader.GetRemaining() : sizeof piece;
          read = reader.Read(piece, n);
          same = same && read && at + n <= out.GetSize() && std::memcmp(out.GetData() + at, piece, n) == 0;
          at += n;
        } while (read && reader.GetRemaining() > 0);
        if (read && (!same || at != out.GetSize())) std::abort();
      }
    }
  }
}
