#include "storage/block_processor.h"

#include <cstring>
#include <new>

CQXF_BlockProcessor::CQXF_BlockProcessor() { UseOwnOutput(); }

CQXF_BlockProcessor::~CQXF_BlockProcessor() { DropOutput(); }

void CQXF_BlockProcessor::DropOutput() {
  if (!m_outputBorrowed) delete m_output;
  m_output = nullptr;
  m_outputBorrowed = false;
}

void CQXF_BlockProcessor::UseOwnOutput() {
  DropOutput();
  m_output = new CQXF_Mem;
}

void CQXF_BlockProcessor::SetOutput(CQXF_Mem* output) {
  DropOutput();
  m_output = output;
  m_outputBorrowed = true;
}

void CQXF_BlockProcessor::SetInput(const CQXF_String& text) {
  m_inputText.Assign(text);
  SetInput(reinterpret_cast<const uint8_t*>(m_inputText.GetBuffer()), m_inputText.GetLength());
}

void CQXF_BlockProcessor::SetInput(const CQXF_Mem& buffer) { SetInput(buffer.GetData(), buffer.GetSize()); }

void CQXF_BlockProcessor::SetInput(const uint8_t* data, uint32_t size) {
  m_input = data;
  m_inputSize = data ? size : 0;
}

bool CQXF_BlockProcessor::ResizeOutput(uint32_t size) {
  if (!m_output->Resize(size)) {
    CopyError(*m_output);
    return false;
  }
  return true;
}

bool CQXF_BlockProcessor::Process() {
  if (!m_output) return false;
  if (!ResizeOutput(m_inputSize)) return false;
  if (m_inputSize == 0) return false;
  std::memcpy(m_output->GetData(), m_input, m_inputSize);
  return true;
}
