// The setup program as a vendor builds it: `qxpack build --stub` of the
// sample product next to NSIS's makensis building an installer of the same
// files (zlib, the same level of compression work), in one run, with the size
// of each result and of the bare stub as counters. qxpack runs with its block
// cache cold (emptied before every build: everything is packed and kept),
// warm (a rebuild where nothing changed), warm after the vendor edited the
// read-me (a copy of the sample whose read-me gains a line before every
// build), and without it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "bench/build_runner.h"

namespace fs = std::filesystem;
using buildbench::FileSize;
using buildbench::Run;

namespace {

const fs::path kSource = QX_BENCH_SOURCE_DIR;

// One folder per run, removed when it ends, so that two runs at once (on a
// shared machine) never empty each other's cache.
struct ScratchFolder {
  fs::path path = buildbench::Scratch("qx-setup-bench-" + std::to_string(getpid()));
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

fs::path Scratch() {
  static const ScratchFolder folder;
  return folder.path;
}

fs::path Stub() {
  const char* given = std::getenv("QX_STUB");
  return given ? fs::path(given) : kSource / "build/win32/installer/setup-stub.exe";
}

enum Cache { kCold, kWarm, kTextChanged, kNone };

// A copy of the sample beside its skin and icon, whose read-me can be edited.
fs::path EditableSample() {
  const fs::path folder = Scratch() / "sample";
  const fs::path original = kSource / "samples/sample";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  fs::copy(original, folder, fs::copy_options::recursive);
  std::ifstream in(original / "manifest.toml");
  std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [from, to] : {std::pair<std::string, fs::path>{"\"../../skins/default\"", kSource / "skins/default"},
                                 {"\"../../installer/res/setup.ico\"", kSource / "installer/res/setup.ico"}}) {
    const size_t at = manifest.find(from);
    if (at != std::string::npos) manifest.replace(at, from.size(), "\"" + to.string() + "\"");
  }
  std::ofstream(folder / "manifest.toml") << manifest;
  return folder;
}

// The read-me as the vendor left it after edit number `edit`.
void EditReadMe(const fs::path& sample, size_t edit) {
  static const std::string original = [&] {
    std::ifstream in(kSource / "samples/sample/readme.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  std::ofstream(sample / "readme.txt") << original << "\n\nBuild " << edit << ".";
}

void BM_QxpackBuildWithStub(benchmark::State& state, Cache cache) {
  if (!fs::exists(Stub())) {
    state.SkipWithError("no setup-stub.exe (build the win32 tree or set QX_STUB)");
    return;
  }
  const fs::path out = Scratch() / "sample-setup.exe";
  const fs::path cacheHome = Scratch() / "cache";
  const fs::path sample = cache == kTextChanged ? EditableSample() : kSource / "samples/sample";
  std::vector<std::string> command = {QX_BENCH_QXPACK, "build", (sample / "manifest.toml").string(),
                                      "--stub", Stub().string(), "-o", out.string()};
  if (cache == kNone) command.push_back("--no-cache");
  const std::vector<std::string> env = {"XDG_CACHE_HOME=" + cacheHome.string()};
  size_t edit = 0;
  if (cache == kTextChanged) EditReadMe(sample, edit++);
  if ((cache == kWarm || cache == kTextChanged) && !Run(command, env).ok) {
    state.SkipWithError("qxpack build --stub failed");
    return;
  }
  for (auto _ : state) {
    if (cache == kCold || cache == kTextChanged) {
      state.PauseTiming();
      if (cache == kCold) fs::remove_all(cacheHome);
      if (cache == kTextChanged) EditReadMe(sample, edit++);
      state.ResumeTiming();
    }
    if (!Run(command, env).ok) {
      state.SkipWithError("qxpack build --stub failed");
      return;
    }
  }
  state.counters["setup_bytes"] = FileSize(out);
  state.counters["stub_bytes"] = FileSize(Stub());
}

void BM_MakensisSameFiles(benchmark::State& state) {
  const fs::path script = Scratch() / "sample.nsi";
  const fs::path out = Scratch() / "sample-nsis.exe";
  const fs::path files = kSource / "samples/sample/files";
  {
    std::ofstream nsi(script);
    nsi << "SetCompressor /SOLID zlib\n"
        << "Name \"Sample Glow 1.0\"\nOutFile \"" << out.string() << "\"\n"
        << "InstallDir \"$PROGRAMFILES\\Sample Glow\"\nRequestExecutionLevel admin\n"
        << "Page license\nPage directory\nPage instfiles\n"
        << "LicenseData \"" << (kSource / "samples/sample/licence.txt").string() << "\"\n"
        << "Section\n  SetOutPath \"$INSTDIR\"\n"
        << "  File \"" << (files / "SampleGlow.8bf").string() << "\"\n"
        << "  File \"" << (files / "ReadMe.txt").string() << "\"\n"
        << "  SetOutPath \"$INSTDIR\\Presets\"\n"
        << "  File \"" << (files / "Presets/Glow.txt").string() << "\"\n"
        << "  CreateDirectory \"$SMPROGRAMS\\Sample Glow\"\n"
        << "  CreateShortcut \"$SMPROGRAMS\\Sample Glow\\Read Me.lnk\" \"$INSTDIR\\ReadMe.txt\"\n"
        << "SectionEnd\n";
  }
  if (!buildbench::HaveMakensis()) {
    state.SkipWithError("makensis is not installed (Debian package nsis)");
    return;
  }
  for (auto _ : state) {
    if (!Run({"makensis", "-V1", script.string()}).ok) {
      state.SkipWithError("makensis failed");
      return;
    }
  }
  state.counters["setup_bytes"] = FileSize(out);
}

BENCHMARK_CAPTURE(BM_QxpackBuildWithStub, cold_cache, kCold)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_QxpackBuildWithStub, warm_cache, kWarm)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_CAPTURE(BM_QxpackBuildWithStub, warm_cache_text_changed, kTextChanged)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QxpackBuildWithStub, no_cache, kNone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_MakensisSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
