#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/sim/sim_system.h"

// Files for the fuzz targets: one scratch file per process (parallel jobs do
// not meet), opened with fopen; every other service is the simulated Windows.
class FuzzFiles : public qxsim::SimSystem {
public:
  FuzzFiles() {
    const char* dir = std::getenv("TMPDIR");
    m_path = std::string(dir && *dir ? dir : "/tmp") + "/qx-fuzz-" + std::to_string(getpid()) + ".bin";
    qxp::SetSystem(this);
  }
  ~FuzzFiles() override { std::remove(m_path.c_str()); }

  std::FILE* OpenFile(const char* path, const char* mode) override { return std::fopen(path, mode); }

  const std::string& Path() const { return m_path; }
  bool Put(const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
  }
  std::string Get() const {
    std::string out;
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f) return out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, n);
    std::fclose(f);
    return out;
  }

private:
  std::string m_path;
};
