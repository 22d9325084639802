#include "shell/browse_for_folder.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

const char kDefaultTitle[] = "Please, choose destination folder...";

// Copies at most size - 1 characters and a terminating zero.
void CopyBounded(char* out, const char* text, uint32_t size) {
  size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

CQXBrowseForFolder::CQXBrowseForFolder(qxp::WindowHandle owner) : m_owner(owner) {
  SetTitle(kDefaultTitle);
}

CQXBrowseForFolder::~CQXBrowseForFolder() { delete[] m_title; }

void CQXBrowseForFolder::OnInitialized() {}

void CQXBrowseForFolder::OnSelChanged(const char*) {}

void CQXBrowseForFolder::SetOwner(qxp::WindowHandle owner) {
  if (!IsOpen()) m_owner = owner;
}

void CQXBrowseForFolder::SetTitle(const char* title) {
  if (IsOpen() || !title) return;
  size_t length = std::strlen(title);
  char* copy = new char[length + 1];
  std::memcpy(copy, title, length + 1);
  delete[] m_title;
  m_title = copy;
}

void CQXBrowseForFolder::SetFlags(uint32_t flags) {
  if (!IsOpen()) m_flags = flags;
}

bool CQXBrowseForFolder::Browse() {
  qxp::FolderDialogRequest request;
  request.owner = m_owner;
  request.title = m_title ? m_title : "";
  request.flags = m_flags;
  request.client = &m_client;
  std::string chosen;
  bool ok = qxp::System().BrowseForFolder(request, &chosen);
  m_dialog = nullptr;
  m_selectedPath[0] = '\0';
  // A path that does not fit the shell's buffer of 260 bytes is no answer.
  if (!ok || chosen.empty() || chosen.size() >= kPathBuffer) return false;
  CopyBounded(m_displayName, chosen.c_str(), kPathBuffer);
  CopyBounded(m_selectedPath, m_displayName, kPathBuffer);
  return true;
}

void CQXBrowseForFolder::GetPath(char* out) const { CopyBounded(out, m_displayName, kPathBuffer); }

void CQXBrowseForFolder::SetSelection(const char* path) {
  if (m_dialog) m_dialog->SetSelection(path);
}

void CQXBrowseForFolder::SetStatusText(const char* text) {
  if (m_dialog) m_dialog->SetStatusText(text);
}

void CQXBrowseForFolder::Client::OnInitialized(qxp::IFolderDialog& dialog) {
  m_owner.m_dialog = &dialog;
  m_owner.OnInitialized();
}

void CQXBrowseForFolder::Client::OnSelChanged(qxp::IFolderDialog& dialog, const char* path) {
  m_owner.m_dialog = &dialog;
  m_owner.OnSelChanged(path ? path : "");
}
