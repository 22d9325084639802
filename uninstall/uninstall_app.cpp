#include "uninstall/uninstall_app.h"

#include <cctype>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/system.h"
#include "storage/package_schema.h"
#include "uninstall/command_line.h"
#include "uninstall/install_folder.h"
#include "uninstall/removal.h"
#include "uninstall/uninstall_conf.h"

namespace {

const char kCaption[] = "Uninstall";

const char kRecordMissing[] =
    "\"Uninstall.conf\" was not found beside the uninstaller, so it cannot tell what to remove.\n\n"
    "Nothing was changed.";
const char kRecordDamaged[] = "\"Uninstall.conf\" is damaged.\n\nNothing was changed.";
const char kNoOwnPath[] = "The uninstaller cannot find its own folder.\n\nNothing was changed.";
const char kCopyFailed[] =
    "The uninstaller could not start its copy in the temporary folder.\n\nNothing was changed.";
const char kFirstStillRunning[] =
    "The uninstaller's first part did not end, so its files cannot be removed.\n\nNothing was changed.";
const char kBadCommandLine[] = "The uninstaller was started with an invalid command line.\n\nNothing was changed.";
const char kOptionsText[] =
    "Options:\n"
    "/S  silent: no question, no message\n"
    "/LOG  a log of the removal in the temporary folder\n"
    "/LOG=FILE  the log in FILE";

// Lines of problems shown at most; a record that lists hundreds of paths
// elsewhere would otherwise make a box taller than the screen.
constexpr size_t kMaxProblemLines = 15;

std::string CaptionFor(const std::string& product) { return std::string(kCaption) + " " + product; }

bool EqualsNoCase(const std::string& text, const char* other) {
  size_t i = 0;
  for (; i < text.size() && other[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(other[i])))
      return false;
  return i == text.size() && !other[i];
}

// The product name as a file name: characters Windows refuses in one become
// underscores.
std::string FileNameOf(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::string("\\/:*?\"<>|").find(c) != std::string::npos) c = '_';
  }
  return name;
}

// A process id in decimal, as the first process writes it.
bool ParseProcessId(const std::string& text, uint32_t& id) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value > 0xFFFFFFFFull) return false;
  id = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

bool CUninstallApp::ParseOptions(const std::vector<std::string>& arguments, size_t from, std::string& error) {
  for (size_t i = from; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    const bool logFile = option.size() >= 5 && EqualsNoCase(option.substr(0, 5), "/LOG=");
    if (EqualsNoCase(option, "/S")) {
      m_silent = true;
    } else if (EqualsNoCase(option, "/LOG") || logFile) {
      if (m_wantsLog) {
        error = option + ": only one log can be written.";
      } else if (logFile && option.size() == 5) {
        error = "/LOG= names no file.";
      } else {
        m_wantsLog = true;
        m_logPath = logFile ? option.substr(5) : std::string();
      }
    } else {
      error = "Unknown option \"" + option + "\".";
    }
    if (!error.empty()) {
      // The rest still counts: a silent removal with a mistake stays silent.
      std::string ignored;
      ParseOptions(arguments, i + 1, ignored);
      return false;
    }
  }
  return true;
}

int CUninstallApp::Refuse(const std::string& error) {
  OpenLog("", false);
  m_log.Line("Command line refused: %s", error.c_str());
  Tell("The uninstaller was started with an invalid command line: " + error + "\n\n" + kOptionsText +
           "\n\nNothing was changed.",
       kCaption, qxw::kMbIconHand);
  return kNothingDone;
}

int CUninstallApp::Run(const std::vector<std::string>& arguments) {
  const int code = Start(arguments);
  m_log.Line("Exit code %d (%s)", code,
             code == kRemoved ? "done" : code == kSomethingLeft ? "something was left" : "nothing was changed");
  m_log.Close();
  return code;
}

int CUninstallApp::Start(const std::vector<std::string>& arguments) {
  std::string error;
  if (arguments.empty() || arguments[0] != kFromTemp) {
    if (!ParseOptions(arguments, 0, error)) return Refuse(error);
    return RunFirst();
  }
  uint32_t first = 0;
  if (arguments.size() < 3 || !ParseProcessId(arguments[1], first) || arguments[2].empty()) {
    Tell(kBadCommandLine, kCaption, qxw::kMbIconHand);
    return kNothingDone;
  }
  if (!ParseOptions(arguments, 3, error)) return Refuse(error);
  return RunCopy(first, arguments[2]);
}

void CUninstallApp::OpenLog(const std::string& product, bool append) {
  if (!m_wantsLog || m_log.IsOpen()) return;
  qxp::ISystem& sys = qxp::System();
  if (m_logPath.empty()) {
    std::string temp;
    if (!sys.GetTempFolder(&temp)) return;
    const qxp::LocalTime t = sys.CurrentLocalTime();
    CQXF_String name;
    name.Format("%s\\%s%sUninstall %04u-%02u-%02u %02u-%02u-%02u.log", temp.c_str(), FileNameOf(product).c_str(),
                product.empty() ? "" : " ", t.year, t.month, t.day, t.hour, t.minute, t.second);
    m_logPath = name.GetBuffer();
  }
  // A log that cannot be written does not stop the removal: the exit code
  // still tells how it went.
  m_log.Open(m_logPath.c_str(), append);
}

void CUninstallApp::Tell(const std::string& text, const std::string& caption, uint32_t icon) {
  m_log.Line("Message \"%s\": %s", caption.c_str(), text.c_str());
  if (m_silent) return;
  qxp::System().ShowMessageBox(nullptr, text.c_str(), caption.c_str(), qxw::kMbOk | icon);
}

bool CUninstallApp::ReadRecord(const std::string& uninstaller, CUninstallConf& conf) {
  std::string path = CInstallFolder::Parent(uninstaller) + "\\" + qxschema::kUninstallConfName;
  switch (conf.Read(path)) {
    case CUninstallConf::Result::kRead: return true;
    case CUninstallConf::Result::kMissing: Tell(kRecordMissing, kCaption, qxw::kMbIconHand); return false;
    case CUninstallConf::Result::kDamaged: Tell(kRecordDamaged, kCaption, qxw::kMbIconHand); return false;
  }
  return false;
}

int CUninstallApp::RunFirst() {
  qxp::ISystem& sys = qxp::System();
  std::string own;
  if (!sys.GetOwnPath(&own) || CInstallFolder::Parent(own).empty()) {
    OpenLog("", false);
    Tell(kNoOwnPath, kCaption, qxw::kMbIconHand);
    return kNothingDone;
  }
  // The log is named after the product, so the record is read first; what
  // reading it found is logged once the log is open.
  CUninstallConf conf;
  const CUninstallConf::Result read = conf.Read(CInstallFolder::Parent(own) + "\\" + qxschema::kUninstallConfName);
  OpenLog(read == CUninstallConf::Result::kRead ? conf.GetProduct() : "", false);
  const qxp::LocalTime t = sys.CurrentLocalTime();
  m_log.Line("Uninstaller started %04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
             t.second);
  m_log.Line("Uninstaller: %s", own.c_str());
  m_log.Line("Mode: %s", m_silent ? "silent" : "asking");
  if (read != CUninstallConf::Result::kRead) {
    Tell(read == CUninstallConf::Result::kMissing ? kRecordMissing : kRecordDamaged, kCaption, qxw::kMbIconHand);
    return kNothingDone;
  }
  m_log.Line("Record read: \"%s\", %u files", conf.GetProduct().c_str(), static_cast<unsigned>(conf.GetFiles().size()));
  if (!m_silent) {
    std::string question = "Do you want to remove \"" + conf.GetProduct() + "\" from this computer?";
    int answer = sys.ShowMessageBox(nullptr, question.c_str(), CaptionFor(conf.GetProduct()).c_str(),
                                    qxw::kMbYesNo | qxw::kMbIconQuestion | qxw::kMbDefButton2);
    if (answer != qxw::kIdYes) {
      m_log.Line("The user chose not to remove it");
      return kNothingDone;
    }
  }
  if (!StartCopy(own)) {
    Tell(kCopyFailed, CaptionFor(conf.GetProduct()), qxw::kMbIconHand);
    return kNothingDone;
  }
  return kRemoved;
}

bool CUninstallApp::StartCopy(const std::string& own) {
  qxp::ISystem& sys = qxp::System();
  std::string temp;
  if (!sys.GetTempFolder(&temp)) return false;
  std::string pid = std::to_string(sys.CurrentProcessId());
  // A folder this process created itself: one that is already there may
  // belong to someone else, who could then replace the copy before it runs.
  std::string folder;
  for (int i = 0; i < kTempFolderAttempts && folder.empty(); ++i) {
    std::string candidate = temp + "\\" + kCopyFolderPrefix + pid + (i ? "-" + std::to_string(i) : "");
    uint32_t made = sys.MakeDirectory(candidate.c_str());
    if (made == qxw::kErrorSuccess) {
      folder = candidate;
    } else if (made != qxw::kErrorAlreadyExists) {
      return false;
    }
  }
  if (folder.empty()) return false;
  std::string copy = folder + "\\" + kCopyName;
  std::vector<std::string> arguments = {copy, kFromTemp, pid, own};
  if (m_silent) arguments.push_back("/S");
  // The copy continues this log; it opens it only once this process has
  // ended.
  if (m_log.IsOpen()) arguments.push_back("/LOG=" + m_logPath);
  std::string line = BuildCommandLine(arguments);
  uint32_t started = 0;
  if (sys.CopyFileTo(own.c_str(), copy.c_str()) && sys.StartProcess(copy.c_str(), line.c_str(), folder.c_str(), &started)) {
    m_log.Line("Started the copy: %s", line.c_str());
    return true;
  }
  sys.RemoveFile(copy.c_str());
  sys.DeleteDirectory(folder.c_str());
  return false;
}

int CUninstallApp::RunCopy(uint32_t firstProcess, const std::string& uninstaller) {
  qxp::ISystem& sys = qxp::System();
  const bool firstEnded = sys.WaitForProcessEnd(firstProcess, kWaitForFirstMs);
  OpenLog("", true);
  m_log.Line("The copy runs for %s", uninstaller.c_str());
  if (!firstEnded) {
    Tell(kFirstStillRunning, kCaption, qxw::kMbIconHand);
    RemoveOwnCopy();
    return kNothingDone;
  }
  CUninstallConf conf;
  if (!ReadRecord(uninstaller, conf)) {
    RemoveOwnCopy();
    return kNothingDone;
  }
  CRemoval removal(conf, CInstallFolder::Parent(uninstaller), uninstaller);
  removal.SetLog(&m_log);
  removal.Run();
  RemoveOwnCopy();
  ShowOutcome(conf, removal);
  return removal.SomethingLeft() ? kSomethingLeft : kRemoved;
}

// Only a copy in a private folder of the temporary folder removes itself: the
// installed uninstaller started with --from-temp by hand must not.
void CUninstallApp::RemoveOwnCopy() {
  qxp::ISystem& sys = qxp::System();
  std::string own, temp;
  if (!sys.GetOwnPath(&own) || !sys.GetTempFolder(&temp)) return;
  std::string folder = CInstallFolder::Parent(own);
  std::string name = folder.substr(folder.find_last_of('\\') + 1);
  if (!CInstallFolder::SamePath(CInstallFolder::Parent(folder), temp) ||
      name.compare(0, sizeof kCopyFolderPrefix - 1, kCopyFolderPrefix) != 0) {
    return;
  }
  if (!sys.RemoveFile(own.c_str())) sys.DeleteAtRestart(own.c_str());
  if (!sys.DeleteDirectory(folder.c_str())) sys.DeleteAtRestart(folder.c_str());
}

void CUninstallApp::ShowOutcome(const CUninstallConf& conf, const CRemoval& removal) {
  const std::string& product = conf.GetProduct();
  std::string text;
  uint32_t icon = qxw::kMbIconAsterisk;
  if (!removal.SomethingLeft()) {
    text = "\"" + product + "\" was removed from this computer.";
  } else {
    icon = qxw::kMbIconExclamation;
    text = "\"" + product + "\" could not be removed completely. Not removed:\n";
    const auto& problems = removal.GetProblems();
    for (size_t i = 0; i < problems.size() && i < kMaxProblemLines; ++i) {
      text += "\n" + problems[i].path + ": " + problems[i].reason;
    }
    if (problems.size() > kMaxProblemLines) {
      text += "\n... and " + std::to_string(problems.size() - kMaxProblemLines) + " more.";
    }
    if (removal.RecordKept()) text += "\n\nClose the programs that use these files and run the uninstaller again.";
  }
  if (!removal.GetKeptFolders().empty()) {
    text += "\n\nThese folders were kept because they are not empty:";
    for (const std::string& folder : removal.GetKeptFolders()) text += "\n" + folder;
  }
  Tell(text, CaptionFor(product), icon);
}

int QxUninstallMain(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i] ? argv[i] : "");
  CUninstallApp app;
  return app.Run(arguments);
}
