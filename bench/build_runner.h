#pragma once
// What the build benchmarks share: a scratch folder, running a program with
// extra environment and reading its peak memory, and the references' presence.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace buildbench {

namespace fs = std::filesystem;

inline fs::path Scratch(const std::string& name) {
  fs::path folder = fs::temp_directory_path() / name;
  fs::create_directories(folder);
  return folder;
}

struct RunResult {
  bool ok = false;
  double peakMegabytes = 0;  // the child's maximum resident set
};

// Runs argv[0] (found on PATH) with `env` added to this environment, its
// output thrown away, and answers whether it ended with status 0.
inline RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  std::vector<std::string> environment = env;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  RunResult result;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) == pid) {
      result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

inline bool HaveMakensis() { return std::system("command -v makensis >/dev/null 2>&1") == 0; }

inline double FileSize(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0.0 : static_cast<double>(size);
}

}  // namespace buildbench
