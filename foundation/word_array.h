#pragma once
#include <cstdint>

#include "foundation/value_array.h"

// An array of unsigned 16-bit values, sorted by value.
class CQXF_WordArray : public qxf::ValueArray<uint16_t> {};
