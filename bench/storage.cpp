// The storage layer next to its references, in one run:
//   MD5 of the block processor   vs  OpenSSL's MD5
//   unpacking a packed block     vs  zlib's uncompress of the same stream
//   opening containers of 1,000, 10,000 and 100,000 records (the fitted
//   complexity is printed), with the rescanning walk and exchange sort as
//   the reference for the two smaller sizes; once as glibc's defaults have
//   it and once with freed memory kept in the process (WarmHeap)
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "storage/md5_block.h"
#include "storage/storage.h"
#include "storage/zip_block.h"
#include "tests/storage/container_builder.h"
#include "tests/storage/reference_walk.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Data(size_t n) {
  std::mt19937 rng(7);
  Bytes data(n);
  // Text-like: packs about 3:1, like the package's files.
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(rng() % 7 == 0 ? rng() : 'a' + (i / 3) % 11);
  return data;
}

void MD5_Own(benchmark::State& state) {
  const Bytes data = Data(static_cast<size_t>(state.range(0)));
  CQXF_Mem digest;
  for (auto _ : state) {
    CQXF_MD5Block md5;
    md5.SetInput(data.data(), static_cast<uint32_t>(data.size()));
    md5.SetOutput(&digest);
    md5.Process();
    benchmark::DoNotOptimize(digest.GetData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(MD5_Own)->Arg(64)->Arg(4096)->Arg(64 << 10)->Arg(1 << 20);

void MD5_OpenSSL(benchmark::State& state) {
  const Bytes data = Data(static_cast<size_t>(state.range(0)));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  for (auto _ : state) {
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(MD5_OpenSSL)->Arg(64)->Arg(4096)->Arg(64 << 10)->Arg(1 << 20);

Bytes Packed(size_t n) {
  const Bytes data = Data(n);
  CQXF_ZipBlock zip;
  CQXF_Mem out;
  zip.SetInput(data.data(), static_cast<uint32_t>(n));
  zip.SetOutput(&out);
  zip.Process();
  return Bytes(out.GetData(), out.GetData() + out.GetSize());
}

void Unpack_ZipBlock(benchmark::State& state) {
  const Bytes block = Packed(static_cast<size_t>(state.range(0)));
  CQXF_Mem out;
  for (auto _ : state) {
    CQXF_ZipBlock zip;
    zip.SetInput(block.data(), static_cast<uint32_t>(block.size()));
    zip.SetOutput(&out);
    zip.SetMode(CQXF_ZipBlock::kUnpack);
    zip.Process();
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(Unpack_ZipBlock)->Arg(64 << 10)->Arg(1 << 20);

void Unpack_RawZlib(benchmark::State& state) {
  const Bytes block = Packed(static_cast<size_t>(state.range(0)));
  Bytes out(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    uLongf size = out.size();
    uncompress(out.data(), &size, block.data() + 16, block.size() - 16);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(Unpack_RawZlib)->Arg(64 << 10)->Arg(1 << 20);

// A package-like tree of n records: every folder holds up to 12 children, a
// quarter of them folders, the others values; names like "Item 1234".
const Bytes& Container(uint32_t n) {
  static std::vector<std::pair<uint32_t, Bytes>> made;
  for (const auto& [count, image] : made) {
    if (count == n) return image;
  }
  ContainerBuilder b;
  std::vector<uint32_t> folders{qxfmt::kTopLevelParent};
  size_t next = 0;
  uint32_t children = 0;
  for (uint32_t id = 1; id <= n; ++id) {
    if (children == 12) {
      ++next;
      children = 0;
    }
    const uint32_t parent = folders[next < folders.size() ? next : folders.size() - 1];
    ++children;
    const std::string name = "Item " + std::to_string(id);
    if (id % 4 == 1) {
      b.Add(qxfmt::kKindFolder, parent, id, name);
      folders.push_back(id);
    } else {
      b.Add(qxfmt::kKindDWord, parent, id, name, ContainerBuilder::U32(id));
    }
  }
  made.emplace_back(n, b.Build());
  return made.back().second;
}

// warmHeap: glibc keeps what the last open freed instead of handing it back
// to the system, so that every size reuses its pages. By default the index
// of 100,000 records (about 11 MB) is above glibc's trim and mmap thresholds
// and its pages are faulted in afresh on every open, while the one of 10,000
// is not: the ratio of the two then measures the allocator as much as the open.
void OpenStorage(benchmark::State& state, bool warmHeap) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  const Bytes& image = Container(n);
  if (warmHeap) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
  }
  for (auto _ : state) {
    CQXF_Storage storage;
    if (!storage.OpenMemory(image.data(), static_cast<uint32_t>(image.size()))) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(storage.GetPathCount());
  }
  if (warmHeap) {
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  }
  state.SetComplexityN(n);
  state.counters["ns/record"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                            benchmark::Counter::kInvert);
}
void Open_Storage(benchmark::State& state) { OpenStorage(state, false); }
void Open_Storage_WarmHeap(benchmark::State& state) { OpenStorage(state, true); }
BENCHMARK(Open_Storage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(Open_Storage_WarmHeap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void Open_RescanningWalk(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  const Bytes& image = Container(n);
  for (auto _ : state) {
    CQXF_StringArray index;
    ReferenceWalk(image.data(), n).Build(index);
    benchmark::DoNotOptimize(index.GetCount());
  }
  state.SetComplexityN(n);
}
BENCHMARK(Open_RescanningWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

}  // namespace
