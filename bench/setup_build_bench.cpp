// The setup program as a vendor builds it: `qxpack build --stub` of the
// sample product next to NSIS's makensis building an installer of the same
// files (zlib, the same level of compression work), in one run, with the size
// of each result and of the bare stub as counters. qxpack runs with its block
// cache cold (emptied before every build: everything is packed and kept) and
// warm (a rebuild where nothing changed), and without it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>
#include <string>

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

enum Cache { kCold, kWarm, kNone };

void BM_QxpackBuildWithStub(benchmark::State& state, Cache cache) {
  if (!fs::exists(Stub())) {
    state.SkipWithError("no setup-stub.exe (build the win32 tree or set QX_STUB)");
    return;
  }
  const fs::path out = Scratch() / "sample-setup.exe";
  const fs::path cacheHome = Scratch() / "cache";
  std::vector<std::string> command = {QX_BENCH_QXPACK, "build", (kSource / "samples/sample/manifest.toml").string(),
                                      "--stub", Stub().string(), "-o", out.string()};
  if (cache == kNone) command.push_back("--no-cache");
  const std::vector<std::string> env = {"XDG_CACHE_HOME=" + cacheHome.string()};
  if (cache == kWarm && !Run(command, env).ok) {
    state.SkipWithError("qxpack build --stub failed");
    return;
  }
  for (auto _ : state) {
    if (cache == kCold) {
      state.PauseTiming();
      fs::remove_all(cacheHome);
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
BENCHMARK_CAPTURE(BM_QxpackBuildWithStub, no_cache, kNone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_MakensisSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
