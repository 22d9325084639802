#pragma once
#include <cstdint>

#include "platform/handles.h"
#include "platform/system.h"

// The shell's folder dialog with its parameters and result. The dialog's
// callbacks reach the virtual operations, which derived classes fill in.
class CQXBrowseForFolder {
public:
  static constexpr uint32_t kPathBuffer = 260;

  explicit CQXBrowseForFolder(qxp::WindowHandle owner);
  virtual ~CQXBrowseForFolder() = 0;
  CQXBrowseForFolder(const CQXBrowseForFolder&) = delete;
  CQXBrowseForFolder& operator=(const CQXBrowseForFolder&) = delete;

  // The dialog is open and about to be shown.
  virtual void OnInitialized();
  // The selection moved; path is empty for an item without a file-system path.
  virtual void OnSelChanged(const char* path);

  // Each does nothing while the dialog is open.
  void SetOwner(qxp::WindowHandle owner);
  void SetTitle(const char* title);
  void SetFlags(uint32_t flags);

  // Runs the modal dialog; true when the user chose a folder that has a path.
  bool Browse();
  // The chosen folder (kPathBuffer bytes), empty when none.
  void GetPath(char* out) const;
  const char* GetSelectedPath() const { return m_selectedPath; }

  // While the dialog is open: select a folder, set the text above the tree.
  void SetSelection(const char* path);
  void SetStatusText(const char* text);

  bool IsOpen() const { return m_dialog != nullptr; }

private:
  // The dialog's callbacks: the open dialog is kept for SetSelection and
  // SetStatusText, then the virtual operations run.
  class Client : public qxp::IFolderDialogClient {
  public:
    explicit Client(CQXBrowseForFolder& owner) : m_owner(owner) {}
    void OnInitialized(qxp::IFolderDialog& dialog) override;
    void OnSelChanged(qxp::IFolderDialog& dialog, const char* path) override;

  private:
    CQXBrowseForFolder& m_owner;
  };

  char* m_title = nullptr;
  qxp::WindowHandle m_owner;
  uint32_t m_flags = 0;
  char m_displayName[kPathBuffer] = {};
  char m_selectedPath[kPathBuffer] = {};
  qxp::IFolderDialog* m_dialog = nullptr;
  Client m_client{*this};
};
