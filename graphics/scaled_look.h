#pragma once
#include <cstdint>

#include "foundation/error_manager.h"
#include "storage/package_schema.h"

class CQXF_Mem;
class CQXF_Storage;
class CQXF_String;

namespace qxgfx {

// Reads the look at path (its 1× name) as it is drawn on a display of dpi,
// into out as an unpacked block of the skin's image layout: the header's
// rectangle in window coordinates at that scale, then the form's planes of
// the rectangle's size.
// - 96: the 1× block as it is stored, read exactly as a 1× reader reads it.
// - 192 with a double look: that block as it is stored, nothing resampled.
// - otherwise the nearest set at or above the scale (the double look when
//   there is one, else the 1× look) is resampled to the scaled rectangle:
//   pictures by area averaging, masks and maps by taking the source pixel
//   under each pixel's centre, so that inside stays inside and a map keeps
//   its thresholds.
// A double look that does not fit its layout is passed over for the 1×
// look. On failure answers false with the code in failure (the storage's or
// the unpacker's for a missing or damaged 1× block, kSkinValueMissing for
// one that does not fit its layout, kInvalidArgument for a DPI of 0 or a
// rectangle beyond the header's coordinates at that scale).
bool UnpackLookAt(CQXF_Storage& storage, const CQXF_String& path, qxschema::LookForm form,
                  uint32_t dpi, CQXF_Mem& out, CQXF_ErrorManager& failure);

// The resampling step of UnpackLookAt on a block already unpacked: a 1×
// look, or with isDouble a double-resolution one (its edges all even), taken
// to dpi. A block that does not fit its layout is kSkinValueMissing.
bool ScaleLookBlock(const uint8_t* block, uint32_t size, qxschema::LookForm form, bool isDouble,
                    uint32_t dpi, CQXF_Mem& out, CQXF_ErrorManager& failure);

// The path of the font of that name rendered for dpi (one of
// kSupportedDpis): the scaled font's when the package holds one, else the
// 96-DPI font's (a package from before fonts came at every scale); text is
// never drawn from scaled glyph pixels.
CQXF_String FontPathAt(CQXF_Storage& storage, const char* name, uint32_t dpi);

}  // namespace qxgfx
