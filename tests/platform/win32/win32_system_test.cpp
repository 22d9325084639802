/*
 * Runs the Win32 implementation behind qxp::ISystem against the real operating system and checks
 * many of its results through raw Win32, registry and COM calls instead of the interface itself.
 * Each test gets its own world from MakeContractWorld, reaches the implementation through sys()
 * and makes its files and registry values below the scratch folder and key of that world. The
 * folder dialog and the message box block their caller, so something else has to press the button:
 * a client callback posts the command in the one case, a second thread in the other.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/win32_security.h"
#include "tests/platform/contract_world.h"

namespace {

class Win32System : public ::testing::Test {
protected:
  void SetUp() override { world = MakeContractWorld(); }
  qxp::ISystem& sys() { return world->System(); }
  std::string At(const std::string& name) const { return world->Scratch() + "\\" + name; }
  std::unique_ptr<ContractWorld> world;
};

// The defaults stand for a link that was never resolved. A load that fails keeps "<unset>" as its
// description, so it cannot pass for a link whose description is really empty.
struct ResolvedLink {
  HRESULT result = E_FAIL;
  std::string target;
  std::string workingFolder;
  std::string description = "<unset>";
};

// Loads a link file through the shell, as Explorer would to follow it.
ResolvedLink ResolveLink(const std::string& linkPath) {
  ResolvedLink out;
  // COM has to be initialized on this thread before CoCreateInstance, and CoUninitialize may
  // follow only once both interface pointers are released, which is why the releases sit inside
  // the branches that obtained them.
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  out.result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link));
  if (SUCCEEDED(out.result)) {
    IPersistFile* file = nullptr;
    out.result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(out.result)) {
      WCHAR wide[MAX_PATH];
      // IPersistFile takes wide paths only. The length of -1 converts the terminating zero too,
      // and the last argument counts characters, not bytes.
      MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
      out.result = file->Load(wide, STGM_READ);
      file->Release();
    }
    if (SUCCEEDED(out.result)) {
      char buffer[MAX_PATH] = "";
      // SLGP_RAWPATH asks for the path as the link stores it, with environment variables left
      // unexpanded.
      link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
      out.target = buffer;
      // Cleared before each further getter, so that one which writes nothing yields an empty
      // string and not the text of the getter before it.
      buffer[0] = '\0';
      link->GetWorkingDirectory(buffer, MAX_PATH);
      out.workingFolder = buffer;
      buffer[0] = '\0';
      link->GetDescription(buffer, MAX_PATH);
      out.description = buffer;
    }
    link->Release();
  }
  CoUninitialize();
  return out;
}

// The SID of every entry as text, with its rights; each entry must be an
// allowing one that reaches the files and folders below.
std::map<std::string, DWORD> Grants(PACL acl) {
  std::map<std::string, DWORD> granted;
  // A null list gives an empty map, which then fails the comparison in the caller without being
  // dereferenced.
  for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(acl, i, &entry)) break;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    // Only the two inheritance bits are compared, so other flags on an entry do not matter. Both
    // must be set: one reaches files, the other folders.
    EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    char* sid = nullptr;
    // The SID is stored inline at the end of the entry and SidStart is merely its first DWORD, so
    // its address serves as the SID pointer.
    if (!ConvertSidToStringSidA(&ace->SidStart, &sid)) break;
    // The map copies the text, so the string can be freed at once. A second entry for the same SID
    // would replace the mask of the first.
    granted[sid] = ace->Mask;
    LocalFree(sid);
  }
  return granted;
}

TEST_F(Win32System, TheProtectedFolderAccessListIsThatOfProgramFiles) {
  PACL acl = nullptr;
  ASSERT_EQ(qxwin32::MakeProtectedFolderAcl(&acl), static_cast<DWORD>(ERROR_SUCCESS));
  // The SIDs are the well-known ones of the local system, the Administrators group and the Users
  // group. The maps are compared whole, so an additional entry fails the test as surely as a
  // missing one, while the order of the entries is not checked.
  EXPECT_EQ(Grants(acl), (std::map<std::string, DWORD>{
                             {"S-1-5-18", FILE_ALL_ACCESS},
                             {"S-1-5-32-544", FILE_ALL_ACCESS},
                             {"S-1-5-32-545", FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
                         }));
  // The list belongs to the caller and is released with LocalFree.
  LocalFree(acl);
}

// Wine 8 accepts SetNamedSecurityInfoA on a folder and keeps nothing of it
// (GetNamedSecurityInfoA answers from the Unix mode as before), so what is
// seen here is the call itself: a folder is accepted, a missing one is not.
// The list it sets is the one checked above.
TEST_F(Win32System, AFolderCanBeProtectedAndAMissingOneCannot) {
  const std::string folder = At("guarded");
  ASSERT_EQ(sys().MakeDirectory(folder.c_str()), qxw::kErrorSuccess);
  EXPECT_EQ(sys().ProtectFolder(folder.c_str()), static_cast<uint32_t>(ERROR_SUCCESS));
  EXPECT_NE(sys().ProtectFolder(At("missing").c_str()), static_cast<uint32_t>(ERROR_SUCCESS));
}

TEST_F(Win32System, AShellLinkResolvesBackToItsTargetAndFolder) {
  std::string target = At("Tool.exe");
  // Creates an empty file, so that the link points at something that exists when the shell loads
  // it.
  std::FILE* f = sys().OpenFile(target.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  std::string link = At("Tool.lnk");
  ASSERT_TRUE(sys().WriteShellLink(link.c_str(), target.c_str(), world->Scratch().c_str()));
  ResolvedLink resolved = ResolveLink(link);
  ASSERT_EQ(resolved.result, S_OK);
  // Windows paths do not depend on case, so the shell may give back another spelling of the same
  // path.
  EXPECT_STRCASEEQ(resolved.target.c_str(), target.c_str());
  EXPECT_STRCASEEQ(resolved.workingFolder.c_str(), world->Scratch().c_str());
  EXPECT_EQ(resolved.description, "");
}

TEST_F(Win32System, ALinkPathLongerThanTheShellTakesIsRefused) {
  // MAX_PATH is 260, so the file name alone has 264 characters, before the scratch folder and the
  // separator are added.
  std::string link = At(std::string(MAX_PATH, 'x') + ".lnk");
  EXPECT_FALSE(sys().WriteShellLink(link.c_str(), At("Tool.exe").c_str(), world->Scratch().c_str()));
}

TEST_F(Win32System, TheProgramsFolderIsTheStartMenus) {
  std::string programs;
  ASSERT_TRUE(sys().GetProgramsFolder(&programs));
  const std::string tail = "\\Start Menu\\Programs";
  // Keeps the subtraction below from wrapping around: a path shorter than the 20 characters of the
  // tail would give substr a huge offset.
  ASSERT_GT(programs.size(), tail.size());
  EXPECT_STRCASEEQ(programs.substr(programs.size() - tail.size()).c_str(), tail.c_str()) << programs;
}

TEST_F(Win32System, RegistryValuesWrittenByOthersKeepTheirTypes) {
  HKEY raw = nullptr;
  // The values are written with the plain registry API, so their types are set independently of
  // the interface that reads them back.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, world->ScratchKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  const BYTE blob[] = {1, 2, 3};
  const char expand[] = "%ProgramFiles%\\x";
  RegSetValueExA(raw, "Blob", 0, REG_BINARY, blob, sizeof blob);
  // For string types the size includes the terminating zero, which sizeof counts: 17 bytes here.
  RegSetValueExA(raw, "Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), sizeof expand);
  RegCloseKey(raw);

  qxp::RegKeyHandle key = nullptr;
  ASSERT_EQ(sys().OpenRegistryKey(qxw::RegRoot::CurrentUser, world->ScratchKey().c_str(), &key),
            qxw::kErrorSuccess);
  uint32_t type = 0, size = 64;
  char data[64] = {};
  EXPECT_EQ(sys().QueryRegistryValue(key, "Blob", &type, data, &size), qxw::kErrorSuccess);
  EXPECT_EQ(type, qxw::kRegBinary);
  EXPECT_EQ(size, 3u);
  // The size goes in as the capacity and comes out as the length. After the first query it is 3,
  // which would be too small for the 17 bytes of the next value.
  size = sizeof data;
  EXPECT_EQ(sys().QueryRegistryValue(key, "Expand", &type, data, &size), qxw::kErrorSuccess);
  EXPECT_EQ(type, qxw::kRegExpandSz);
  EXPECT_STREQ(data, "%ProgramFiles%\\x") << "no expansion";
  sys().CloseRegistryKey(key);
}

// Presses a button of the folder dialog as soon as it has done its part.
class DialogDriver : public qxp::IFolderDialogClient {
public:
  DialogDriver(std::string initial, int button) : m_initial(std::move(initial)), m_button(button) {}
  void OnInitialized(qxp::IFolderDialog& dialog) override {
    window = dialog.Window();
    dialog.SetSelection(m_initial.c_str());
    dialog.SetStatusText(m_initial.c_str());
    // Posted, not sent: the dialog handles the button from its message loop after this callback
    // has returned, when the selection has already been set.
    PostMessageA(static_cast<HWND>(window), WM_COMMAND, m_button, 0);
  }
  void OnSelChanged(qxp::IFolderDialog& dialog, const char* path) override { changes.push_back(path); }
  qxp::WindowHandle window = nullptr;
  std::vector<std::string> changes;

private:
  std::string m_initial;
  int m_button;
};

TEST_F(Win32System, TheFolderDialogStartsOnTheInitialSelection) {
  ASSERT_EQ(sys().MakeDirectory(At("Chosen").c_str()), qxw::kErrorSuccess);
  DialogDriver driver(At("Chosen"), IDOK);
  qxp::FolderDialogRequest request;
  request.title = "Please, choose destination folder...";
  request.flags = qxw::kBifReturnOnlyFsDirs | qxw::kBifDontGoBelowDomain | qxw::kBifStatusText;
  request.client = &driver;
  std::string path;
  ASSERT_TRUE(sys().BrowseForFolder(request, &path));
  EXPECT_STRCASEEQ(path.c_str(), At("Chosen").c_str());
  EXPECT_NE(driver.window, nullptr);
  // Stops the test here if no change was reported, since back() on an empty vector is undefined.
  ASSERT_FALSE(driver.changes.empty());
  EXPECT_STRCASEEQ(driver.changes.back().c_str(), At("Chosen").c_str());

  DialogDriver cancel(At("Chosen"), IDCANCEL);
  request.client = &cancel;
  // A marker that shows whether a cancelled dialog writes to the result.
  path = "unchanged";
  EXPECT_FALSE(sys().BrowseForFolder(request, &path));
  EXPECT_EQ(path, "unchanged");
}

// Finds the message box by its caption (a bounded wait) and presses one of
// its buttons, as the user would.
DWORD WINAPI PressButton(void* parameter) {
  // The pair lives on the stack of the test, which waits for this thread before it returns, so the
  // pointer stays valid throughout.
  auto* request = static_cast<std::pair<const char*, int>*>(parameter);
  for (int attempt = 0; attempt < 500; ++attempt) {
    // "#32770" is the window class Windows uses for dialogs, message boxes among them. With 500
    // attempts 10 ms apart, the search gives up after about five seconds.
    if (HWND box = FindWindowA("#32770", request->first)) {
      PostMessageA(box, WM_COMMAND, request->second, 0);
      return 1;
    }
    ::Sleep(10);
  }
  return 0;
}

TEST_F(Win32System, AMessageBoxGivesTheButtonPressed) {
  std::pair<const char*, int> request("QX Contract Box", IDRETRY);
  // The thread must be running before the box is shown, because ShowMessageBox does not return
  // until a button is pressed.
  HANDLE presser = CreateThread(nullptr, 0, PressButton, &request, 0, nullptr);
  ASSERT_NE(presser, nullptr);
  int answer = sys().ShowMessageBox(nullptr, "Error!\n\nFile \"x\" cannot be created.", request.first,
                                    qxw::kMbAbortRetryIgnore | qxw::kMbIconWarning);
  // The exit code is final only once the thread has ended; before that GetExitCodeThread reports
  // it as still active.
  WaitForSingleObject(presser, INFINITE);
  DWORD found = 0;
  GetExitCodeThread(presser, &found);
  CloseHandle(presser);
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(answer, qxw::kIdRetry);
}

TEST_F(Win32System, AStartedProcessGetsItsCommandLineAndIsWaitedFor) {
  std::string own;
  ASSERT_TRUE(sys().GetOwnPath(&own));
  // The test program itself, asked only to list its tests, into a file named
  // relative to the working folder: the listing shows the argument arrived
  // whole and the folder was the one given.
  std::string listing = At("list.xml");
  // The program path is quoted because it may contain spaces, and the last argument is quoted to
  // see that the quotes are taken off on the way.
  std::string line = "\"" + own + "\" --gtest_list_tests \"--gtest_output=xml:list.xml\"";
  uint32_t id = 0;
  ASSERT_TRUE(sys().StartProcess(own.c_str(), line.c_str(), world->Scratch().c_str(), &id));
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, sys().CurrentProcessId());
  EXPECT_TRUE(sys().WaitForProcessEnd(id, 60000));
  EXPECT_TRUE(sys().PathExists(listing.c_str()));
  // Waiting again for a process that has already ended succeeds even with no time allowed.
  EXPECT_TRUE(sys().WaitForProcessEnd(id, 0));
}

TEST_F(Win32System, ADeleteAtRestartIsRecordedForTheSessionManager) {
  std::string path = At("later.txt");
  std::FILE* f = sys().OpenFile(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_TRUE(sys().DeleteAtRestart(path.c_str()));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  // The list holds the pending operations of the whole machine, not just this one. If it did not
  // fit in 64 KiB, the query would report ERROR_MORE_DATA and the assertion below would fail.
  std::vector<char> data(65536);
  DWORD size = static_cast<DWORD>(data.size());
  DWORD type = 0;
  LONG e = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                            reinterpret_cast<BYTE*>(data.data()), &size);
  RegCloseKey(key);
  ASSERT_EQ(e, ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  // A REG_MULTI_SZ value has a zero after each string, so the length is passed explicitly;
  // otherwise the copy would end at the first entry.
  std::string all(data.data(), size);
  std::string lower = all, wanted = path;
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  for (char& c : wanted) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  // A substring search is enough and also needed, since the recorded path carries a prefix and
  // stands among other entries.
  EXPECT_NE(lower.find(wanted), std::string::npos);
}

}  // namespace
