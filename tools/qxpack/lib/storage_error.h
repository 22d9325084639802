#pragma once
#include <cstdint>
#include <string>

namespace qxpack {

// Words for a framework error code left by the storage or a block processor,
// with the number, for messages to the user.
std::string StorageErrorText(uint16_t code);

}  // namespace qxpack
