// The setup program as a vendor builds it: `qxpack build --stub` of the
// sample product next to NSIS's makensis building an installer of the same
// files (zlib, the same level of compression work), in one run, with the size
// of each result and of the bare stub as counters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = QX_BENCH_SOURCE_DIR;

fs::path Scratch() {
  static const fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / "qx-setup-bench";
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

fs::path Stub() {
  const char* given = std::getenv("QX_STUB");
  return given ? fs::path(given) : kSource / "build/win32/installer/setup-stub.exe";
}

double FileSize(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  return ec ? 0.0 : static_cast<double>(size);
}

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void BM_QxpackBuildWithStub(benchmark::State& state) {
  if (!fs::exists(Stub())) {
    state.SkipWithError("no setup-stub.exe (build the win32 tree or set QX_STUB)");
    return;
  }
  const fs::path out = Scratch() / "sample-setup.exe";
  const std::string command = std::string(QX_BENCH_QXPACK) + " build '" +
                              (kSource / "samples/sample/manifest.toml").string() + "' --stub '" +
                              Stub().string() + "' -o '" + out.string() + "'";
  for (auto _ : state) {
    if (!Run(command)) {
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
  if (!Run("command -v makensis")) {
    state.SkipWithError("makensis is not installed (Debian package nsis)");
    return;
  }
  for (auto _ : state) {
    if (!Run("makensis -V1 '" + script.string() + "'")) {
      state.SkipWithError("makensis failed");
      return;
    }
  }
  state.counters["setup_bytes"] = FileSize(out);
}

BENCHMARK(BM_QxpackBuildWithStub)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MakensisSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
