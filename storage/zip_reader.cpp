#include "storage/zip_reader.h"

#include <zlib.h>

#include <cstring>

#include "foundation/alloc.h"
#include "storage/format.h"
#include "storage/storage.h"

namespace {

z_stream* Stream(void* state) { return static_cast<z_stream*>(state); }

}  // namespace

CQXF_ZipReader::~CQXF_ZipReader() { Close(); }

void CQXF_ZipReader::Close() {
  if (m_stream) {
    inflateEnd(Stream(m_stream));
    qxf::Release(m_stream);
    m_stream = nullptr;
  }
  m_input.Free();
  m_storage = nullptr;
  m_unpacked = m_produced = m_streamSize = m_streamRead = 0;
}

bool CQXF_ZipReader::Open(CQXF_Storage& storage, const CQXF_String& path) {
  Close();
  ClearError();
  uint8_t header[qxfmt::kBlockHeaderSize];
  uint32_t stored = 0;
  if (!storage.GetBlockPart(path, 0, 0, header, stored)) {
    CopyError(storage);
    return false;
  }
  uint32_t unpacked = 0;
  uint32_t packed = 0;
  if (stored < qxfmt::kBlockHeaderSize ||
      !storage.GetBlockPart(path, 0, qxfmt::kBlockHeaderSize, header, stored) ||
      !qxfmt::ReadBlockHeader(header, stored, unpacked, packed)) {
    SetError(qxerr::kBlockDamaged);
    return false;
  }
  m_stream = qxf::Allocate(sizeof(z_stream));
  if (!m_stream) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  std::memset(m_stream, 0, sizeof(z_stream));
  if (inflateInit(Stream(m_stream)) != Z_OK) {
    qxf::Release(m_stream);
    m_stream = nullptr;
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  m_storage = &storage;
  m_path = path;
  m_unpacked = unpacked;
  m_streamSize = packed;
  return true;
}

bool CQXF_ZipReader::FillInput() {
  const uint32_t left = m_streamSize - m_streamRead;
  const uint32_t n = left < kInputPiece ? left : kInputPiece;
  if (!m_input.GetData() && !m_input.Alloc(n)) {
    CopyError(m_input);
    return false;
  }
  uint32_t stored = 0;
  if (!m_storage->GetBlockPart(m_path, qxfmt::kBlockHeaderSize + m_streamRead, n, m_input.GetData(),
                               stored)) {
    CopyError(*m_storage);
    return false;
  }
  Stream(m_stream)->next_in = m_input.GetData();
  Stream(m_stream)->avail_in = n;
  m_streamRead += n;
  return true;
}

bool CQXF_ZipReader::Inflate(uint8_t* out, uint32_t size) {
  z_stream* z = Stream(m_stream);
  z->next_out = out;
  z->avail_out = size;
  while (z->avail_out > 0) {
    if (z->avail_in == 0 && m_streamRead < m_streamSize && !FillInput()) return false;
    const int result = inflate(z, Z_NO_FLUSH);
    if (result == Z_MEM_ERROR) {
      SetError(qxerr::kOutOfMemory);
      return false;
    }
    // A stream that ends before the stated size, or cannot go on with the
    // bytes it has, is damaged.
    if ((result == Z_STREAM_END && z->avail_out > 0) ||
        (result != Z_OK && result != Z_STREAM_END)) {
      SetError(qxerr::kBlockDamaged);
      return false;
    }
    if (result == Z_STREAM_END) break;
  }
  return true;
}

bool CQXF_ZipReader::ExpectEnd() {
  // The stream may still hold its last block's end and its check value;
  // reading them must not give one byte more.
  z_stream* z = Stream(m_stream);
  uint8_t extra = 0;
  for (;;) {
    if (z->avail_in == 0 && m_streamRead < m_streamSize && !FillInput()) return false;
    z->next_out = &extra;
    z->avail_out = 1;
    const int result = inflate(z, Z_NO_FLUSH);
    if (result == Z_STREAM_END && z->avail_out == 1) return true;
    if (result == Z_MEM_ERROR) {
      SetError(qxerr::kOutOfMemory);
      return false;
    }
    if (result != Z_OK || z->avail_out == 0) {
      SetError(qxerr::kBlockDamaged);
      return false;
    }
  }
}

bool CQXF_ZipReader::Read(uint8_t* out, uint32_t size) {
  ClearError();
  if (!m_stream || size > GetRemaining()) {
    SetError(qxerr::kInvalidArgument);
    return false;
  }
  if (size && !Inflate(out, size)) return false;
  m_produced += size;
  return m_produced < m_unpacked || ExpectEnd();
}

bool CQXF_ZipReader::Check() {
  CQXF_Mem scratch;
  const uint32_t piece = GetRemaining() < kInputPiece ? GetRemaining() : kInputPiece;
  if (piece && !scratch.Alloc(piece)) {
    CopyError(scratch);
    return false;
  }
  do {
    const uint32_t n = GetRemaining() < piece ? GetRemaining() : piece;
    if (!Read(scratch.GetData(), n)) return false;
  } while (GetRemaining() > 0);
  return true;
}
