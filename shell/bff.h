#pragma once

#include "shell/browse_for_folder.h"

// The folder dialog as the wizard uses it: it opens on a given folder and
// shows the selected folder's path above the tree.
class CQXBFF : public CQXBrowseForFolder {
public:
  explicit CQXBFF(qxp::WindowHandle owner) : CQXBrowseForFolder(owner) {}
  ~CQXBFF() override = default;

  // Copies at most 259 characters.
  void SetInitialFolder(const char* path);
  const char* GetInitialFolder() const { return m_initialFolder; }

  void OnInitialized() override;
  void OnSelChanged(const char* path) override;

private:
  char m_initialFolder[kPathBuffer] = {};
};
