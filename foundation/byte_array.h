#pragma once
#include <cstdint>

#include "foundation/value_array.h"

// An array of unsigned 8-bit values, sorted by value.
class CQXF_ByteArray : public qxf::ValueArray<uint8_t> {};
