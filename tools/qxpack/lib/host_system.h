#pragma once
#include <cstdio>

#include "platform/sim/sim_system.h"

namespace qxpack {

// The platform services qxpack runs on: the host's own files under the
// paths the user gives (the storage opens its files through the platform),
// and the simulated Windows for everything else, which the tool does not
// use. Installed by main and by tests that write or read containers.
class HostSystem : public qxsim::SimSystem {
public:
  std::FILE* OpenFile(const char* path, const char* mode) override { return std::fopen(path, mode); }
};

}  // namespace qxpack
