#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"
#include "foundation/string.h"

class CQXF_Storage;

// Unpacks a packed block of a storage piece by piece, reading its stream a
// little at a time, so that neither the packed nor the unpacked bytes are
// ever held whole: a file of any size needs the same memory. The block's
// stream must give exactly the unpacked size its header states.
class CQXF_ZipReader : public CQXF_FrameWork {
public:
  // Stream bytes read from the storage at a time.
  static constexpr uint32_t kInputPiece = 65536;

  CQXF_ZipReader() = default;
  ~CQXF_ZipReader() override;
  CQXF_ZipReader(const CQXF_ZipReader&) = delete;
  CQXF_ZipReader& operator=(const CQXF_ZipReader&) = delete;

  // Reads and checks the block's header: the storage's code when the block
  // cannot be read, 64 when it is no packed block or its sizes cannot be
  // right. The storage must stay open and unchanged while reading.
  bool Open(CQXF_Storage& storage, const CQXF_String& path);
  // The header's unpacked size.
  uint32_t GetUnpackedSize() const { return m_unpacked; }
  uint32_t GetRemaining() const { return m_unpacked - m_produced; }

  // The next size bytes (at most GetRemaining) into out. Once the last byte
  // has been given, the stream must end there. Fails with 64 for a damaged
  // or wrongly sized stream, 17 when memory runs out.
  bool Read(uint8_t* out, uint32_t size);
  // Reads through what is left without keeping it: whether the whole block
  // unpacks to its stated size.
  bool Check();
  void Close();

private:
  bool Inflate(uint8_t* out, uint32_t size);
  bool FillInput();
  bool ExpectEnd();

  CQXF_Storage* m_storage = nullptr;
  CQXF_String m_path;
  void* m_stream = nullptr;  // zlib's stream state
  CQXF_Mem m_input;
  uint32_t m_unpacked = 0;
  uint32_t m_produced = 0;
  // The stream's bytes in the block, from its start after the header.
  uint32_t m_streamSize = 0;
  uint32_t m_streamRead = 0;
};
