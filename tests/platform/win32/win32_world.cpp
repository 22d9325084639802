/*
 * Supplies the Win32 world the contract tests run in: a real Win32System, a scratch folder named
 * after the process id and a registry key under the current user. Folder and key are cleared both
 * when a world is made and when it is destroyed, so a test starts empty even after a run that was
 * cut off.
 */
#include <windows.h>

#include <string>

#include "platform/win32/win32_system.h"
#include "tests/platform/contract_world.h"

namespace {

// Removes a folder tree the tests left behind.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      // Following these two entries would recurse without end. The continue still evaluates the
      // loop condition, so the search moves on.
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(find, &entry));
    // An open search handle keeps the folder in use, so it is closed before the folder is removed.
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

class Win32World : public ContractWorld {
public:
  Win32World() : m_scratch("C:\\qx-contract-" + std::to_string(GetCurrentProcessId())) {
    RemoveTree(m_scratch);
    CreateDirectoryA(m_scratch.c_str(), nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, ScratchKey().c_str());
  }
  ~Win32World() override {
    RemoveTree(m_scratch);
    RegDeleteTreeA(HKEY_CURRENT_USER, ScratchKey().c_str());
  }
  qxp::ISystem& System() override { return m_system; }
  std::string Scratch() const override { return m_scratch; }
  std::string ScratchKey() const override { return "Software\\QX Contract"; }

private:
  qxwin32::Win32System m_system;
  std::string m_scratch;
};

}  // namespace

std::unique_ptr<ContractWorld> MakeContractWorld() { return std::make_unique<Win32World>(); }
