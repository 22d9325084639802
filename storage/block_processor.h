#pragma once
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"
#include "foundation/string.h"

// One transformation from an input byte range into an output buffer. The
// output is either the processor's own buffer or one the caller attached; a
// caller that wants the result attaches its own with SetOutput before Process.
class CQXF_BlockProcessor : public CQXF_FrameWork {
public:
  CQXF_BlockProcessor();
  ~CQXF_BlockProcessor() override;
  CQXF_BlockProcessor(const CQXF_BlockProcessor&) = delete;
  CQXF_BlockProcessor& operator=(const CQXF_BlockProcessor&) = delete;

  // The base transformation is a plain copy.
  virtual bool Process();
  // Keeps a private copy of the characters (without the NUL).
  virtual void SetInput(const CQXF_String& text);
  // The buffer is not copied and must outlive Process.
  virtual void SetInput(const CQXF_Mem& buffer);
  virtual void SetInput(const uint8_t* data, uint32_t size);
  virtual void UseOwnOutput();
  virtual void SetOutput(CQXF_Mem* output);

protected:
  const uint8_t* Input() const { return m_input; }
  uint32_t InputSize() const { return m_inputSize; }
  CQXF_Mem* Output() const { return m_output; }
  // Resizes the output, taking the buffer's code on failure.
  bool ResizeOutput(uint32_t size);

private:
  void DropOutput();

  const uint8_t* m_input = nullptr;
  uint32_t m_inputSize = 0;
  CQXF_String m_inputText;
  CQXF_Mem* m_output = nullptr;
  bool m_outputBorrowed = false;
};
