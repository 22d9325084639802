#pragma once
#include <cstdint>

#include "foundation/value_array.h"

// An array of signed 32-bit values, sorted by value.
class CQXF_SDWordArray : public qxf::ValueArray<int32_t> {};
