#pragma once

#include "foundation/error_manager.h"

class CQXF_Mem;
class CQXF_Storage;
class CQXF_String;

namespace qxstore {

// Reads the packed block value at path and unpacks it into out. On failure
// (value missing, not a block, or not unpacking) answers false and leaves the
// code of the part that failed in failure; out may then hold anything.
bool UnpackBlock(CQXF_Storage& storage, const CQXF_String& path, CQXF_Mem& out,
                 CQXF_ErrorManager& failure);

}  // namespace qxstore
