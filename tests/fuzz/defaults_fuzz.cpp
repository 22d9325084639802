// Arbitrary bytes as a package: the deployment plan and the defaults must
// read whatever the container holds without reading outside it. The same
// bytes also go through the defaults grammar as a bare text.
#include <cstddef>
#include <cstdint>

#include "installer/deployment_plan.h"
#include "installer/product_defaults.h"
#include "storage/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CProductDefaults text;
  text.ParseDefaultsText(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));

  // The digest is not checked: the fuzzer could hardly ever match it, and the
  // readers must be safe on any image that opens.
  CQXF_Storage storage;
  if (storage.OpenMemory(data, static_cast<uint32_t>(size))) {
    CDeploymentPlan plan;
    plan.ReadDeploymentPlan(storage);
    CProductDefaults defaults;
    defaults.ParseDefaults(&storage);
  }
  return 0;
}
