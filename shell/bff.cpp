#include "shell/bff.h"

#include <cstring>

void CQXBFF::SetInitialFolder(const char* path) {
  size_t n = path ? std::strlen(path) : 0;
  if (n > kPathBuffer - 1) n = kPathBuffer - 1;
  if (n) std::memcpy(m_initialFolder, path, n);
  m_initialFolder[n] = '\0';
}

void CQXBFF::OnInitialized() {
  SetSelection(m_initialFolder);
  SetStatusText(m_initialFolder);
}

void CQXBFF::OnSelChanged(const char* path) { SetStatusText(path); }
