// Large and many-file payloads: `qxpack build --stub` next to makensis
// building an installer of the same files, in one run, each with the peak
// memory of the building process as a counter.
//   payload: 641 files, about 90 MB: text, program-like and already packed
//            data, sizes spread as a product's are, the largest 12 MB;
//            qxpack on 4 threads, no cache (every block packed)
//   small:   999 files of a few hundred bytes to a few kilobytes
// The files are generated once into the scratch folder (deterministic) and
// reused by later runs. memory_limit_MB is twice the largest file plus 64 MB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/build_runner.h"

namespace fs = std::filesystem;
using buildbench::Run;

namespace {

const fs::path kSource = QX_BENCH_SOURCE_DIR;

fs::path Stub() {
  const char* given = std::getenv("QX_STUB");
  return given ? fs::path(given) : kSource / "build/win32/installer/setup-stub.exe";
}

struct Payload {
  fs::path folder;
  std::vector<fs::path> files;  // relative to folder
  uint64_t largest = 0;
  uint64_t total = 0;
};

// Words of a small vocabulary with punctuation: packs like prose and source.
void TextLike(std::vector<uint8_t>& out, size_t n, std::mt19937& rng) {
  static const char* const kWords[] = {"filter", "layer", "the", "of", "pixel", "radius", "glow", "int",
                                       "return", "colour", "value", "mask", "for", "if", "amount", "blend",
                                       "image", "brush", "static", "const", "width", "height", "preset", "edge"};
  while (out.size() < n) {
    const char* w = kWords[rng() % 24];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    const uint32_t r = rng() % 16;
    out.push_back(r == 0 ? '\n' : r == 1 ? ',' : r == 2 ? '.' : ' ');
    if (r == 3) {
      const std::string number = std::to_string(rng() % 10000);
      out.insert(out.end(), number.begin(), number.end());
    }
  }
  out.resize(n);
}

// Instruction-like records: a few opcodes, small operands, repeating tables.
void ProgramLike(std::vector<uint8_t>& out, size_t n, std::mt19937& rng) {
  while (out.size() < n) {
    const uint8_t op[] = {0x8B, 0x89, 0xE8, 0x83, 0xFF, 0x55, 0x5D, 0xC3};
    out.push_back(op[rng() % 8]);
    out.push_back(static_cast<uint8_t>(rng() % 4 == 0 ? rng() : 0x45));
    if (rng() % 3 == 0) {
      const uint32_t v = rng() % 4096;
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
  }
  out.resize(n);
}

void Packed(std::vector<uint8_t>& out, size_t n, std::mt19937& rng) {
  out.resize(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
}

bool WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// count files with sizes drawn from a log-normal spread scaled to `total`
// bytes, the largest fixed; or, with total 0, small files only.
Payload Generate(const std::string& name, size_t count, uint64_t total, uint64_t largest) {
  Payload p;
  p.folder = buildbench::Scratch("qx-payload-bench") / name;
  std::mt19937 rng(641);
  std::lognormal_distribution<double> spread(9.5, 1.6);
  std::vector<double> sizes(count);
  for (double& s : sizes) s = total ? spread(rng) : 200 + rng() % 4000;
  if (total) {
    sizes[0] = static_cast<double>(largest);
    double rest = 0;
    for (size_t i = 1; i < count; ++i) rest += sizes[i];
    const double scale = static_cast<double>(total - largest) / rest;
    for (size_t i = 1; i < count; ++i) sizes[i] = std::min(sizes[i] * scale, static_cast<double>(largest));
  }
  const fs::path stamp = p.folder / ".complete";
  const bool made = fs::exists(stamp);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < count; ++i) {
    const size_t size = static_cast<size_t>(sizes[i]);
    const uint32_t kind = static_cast<uint32_t>(i % 10);
    const char* ext = kind < 5 ? ".txt" : kind < 8 ? ".dll" : ".png";
    const fs::path relative = fs::path("part" + std::to_string(i % 7)) / ("f" + std::to_string(i) + ext);
    p.files.push_back(relative);
    p.largest = std::max<uint64_t>(p.largest, size);
    p.total += size;
    if (made) continue;
    bytes.clear();
    if (kind < 5) TextLike(bytes, size, rng);
    else if (kind < 8) ProgramLike(bytes, size, rng);
    else Packed(bytes, size, rng);
    if (!WriteFile(p.folder / relative, bytes)) return {};
  }
  if (!made) std::ofstream(stamp) << "done\n";
  return p;
}

fs::path QxpackManifest(const Payload& p) {
  const fs::path manifest = p.folder.parent_path() / (p.folder.filename().string() + ".toml");
  std::ofstream m(manifest);
  m << "skin = \"" << (kSource / "skins/default").string() << "\"\n[product]\nFullProductName = \"Payload 1.0\"\nId = \"payload\"\n";
  for (const fs::path& f : p.files) {
    m << "[[file]]\nsource = \"" << (p.folder / f).string() << "\"\nfolder = \"" << f.parent_path().string()
      << "\"\n";
  }
  return manifest;
}

fs::path NsisScript(const Payload& p) {
  const fs::path script = p.folder.parent_path() / (p.folder.filename().string() + ".nsi");
  std::ofstream nsi(script);
  nsi << "SetCompressor /SOLID zlib\nName \"Payload 1.0\"\nOutFile \""
      << (p.folder.parent_path() / (p.folder.filename().string() + "-nsis.exe")).string() << "\"\n"
      << "InstallDir \"$PROGRAMFILES\\Payload\"\nRequestExecutionLevel admin\nPage directory\nPage instfiles\n"
      << "Section\n";
  std::string folder = "-";
  for (const fs::path& f : p.files) {
    if (f.parent_path().string() != folder) {
      folder = f.parent_path().string();
      nsi << "  SetOutPath \"$INSTDIR\\" << folder << "\"\n";
    }
    nsi << "  File \"" << (p.folder / f).string() << "\"\n";
  }
  nsi << "SectionEnd\n";
  return script;
}

void Report(benchmark::State& state, const Payload& p, double peak) {
  state.counters["files"] = static_cast<double>(p.files.size());
  state.counters["payload_MB"] = static_cast<double>(p.total) / 1e6;
  state.counters["peak_MB"] = peak;
  state.counters["memory_limit_MB"] = 2.0 * static_cast<double>(p.largest) / (1 << 20) + 64;
}

void Qxpack(benchmark::State& state, const Payload& p, const char* jobs) {
  if (p.files.empty()) {
    state.SkipWithError("cannot write the payload");
    return;
  }
  if (!fs::exists(Stub())) {
    state.SkipWithError("no setup-stub.exe (build the win32 tree or set QX_STUB)");
    return;
  }
  const std::vector<std::string> command = {QX_BENCH_QXPACK, "build", QxpackManifest(p).string(), "--stub",
                                            Stub().string(), "--no-cache", "-j", jobs,
                                            "-o", (p.folder.parent_path() / "qxpack-setup.exe").string()};
  double peak = 0;
  for (auto _ : state) {
    const buildbench::RunResult r = Run(command);
    if (!r.ok) {
      state.SkipWithError("qxpack build failed");
      return;
    }
    peak = std::max(peak, r.peakMegabytes);
  }
  Report(state, p, peak);
}

void Makensis(benchmark::State& state, const Payload& p) {
  if (p.files.empty()) {
    state.SkipWithError("cannot write the payload");
    return;
  }
  if (!buildbench::HaveMakensis()) {
    state.SkipWithError("makensis is not installed (Debian package nsis)");
    return;
  }
  const fs::path script = NsisScript(p);
  double peak = 0;
  for (auto _ : state) {
    const buildbench::RunResult r = Run({"makensis", "-V1", script.string()});
    if (!r.ok) {
      state.SkipWithError("makensis failed");
      return;
    }
    peak = std::max(peak, r.peakMegabytes);
  }
  Report(state, p, peak);
}

const Payload& Large() {
  static const Payload p = Generate("payload-641", 641, 91600000, 12u << 20);
  return p;
}
const Payload& Small() {
  static const Payload p = Generate("small-999", 999, 0, 0);
  return p;
}

void BM_Qxpack_Payload641(benchmark::State& state) { Qxpack(state, Large(), "4"); }
void BM_Makensis_Payload641(benchmark::State& state) { Makensis(state, Large()); }
void BM_Qxpack_Small999(benchmark::State& state) { Qxpack(state, Small(), "4"); }
void BM_Makensis_Small999(benchmark::State& state) { Makensis(state, Small()); }

BENCHMARK(BM_Qxpack_Payload641)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Makensis_Payload641)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Qxpack_Small999)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Makensis_Small999)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
