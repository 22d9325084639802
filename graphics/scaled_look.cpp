/*
 * Turns a packaged look into an unpacked block at a requested DPI, and picks the path of the font
 * that suits that DPI. UnpackLookAt chooses between the 1× and the double look, then either hands
 * the stored block over or passes it to ScaleLookBlock. That step scales the rectangle, writes a
 * new header and fills the planes behind it by averaging or by nearest pixel, depending on the
 * form. No state is kept between calls; errors travel through the caller's failure object, and out
 * counts only when the answer is true.
 */
#include "graphics/scaled_look.h"

#include <cstring>

#include "foundation/mem.h"
#include "foundation/string.h"
#include "graphics/display_scale.h"
#include "graphics/image.h"
#include "graphics/image_resample.h"
#include "storage/format.h"
#include "storage/skin_format.h"
#include "storage/storage.h"
#include "storage/unpacked_block.h"

namespace qxgfx {
namespace {

// Every form other than kImage is read with the mask's plane count.
uint32_t PlanesOf(qxschema::LookForm form) {
  return form == qxschema::LookForm::kImage ? qxskin::kImagePlanes : qxskin::kMaskPlanes;
}

// The double look, when the package has one that fits its layout: its
// rectangle's edges are the 1× edges doubled, so all of them are even.
bool ReadDoubleLook(CQXF_Storage& storage, const CQXF_String& path, uint32_t planes,
                    CQXF_Mem& block, qxskin::ImageRect& rect) {
  const CQXF_String doublePath = path + qxschema::kDoubleLookSuffix;
  if (storage.GetType(doublePath) != qxfmt::kKindBlock) return false;
  // Errors on the double look are dropped, since the caller then falls back to the 1× look. Block
  // may already be filled when the answer is false.
  CQXF_ErrorManager ignored;
  return qxstore::UnpackBlock(storage, doublePath, block, ignored) &&
         qxskin::ReadImageRect(block.GetData(), block.GetSize(), planes, rect) &&
         ((rect.left | rect.top | rect.right | rect.bottom) & 1) == 0;
}

// Each target pixel takes the source pixel under its centre, the rule the
// window's drag mask follows, so a mask read here and that one agree.
void SampleNearest(const uint8_t* source, uint32_t sw, uint32_t sh, uint8_t* target, uint32_t tw,
                   uint32_t th) {
  // The index needs no clamp: the largest odd factor, 2 * th - 1, stays below 2 * th. Four source
  // columns onto three give 4/6, 12/6 and 20/6, so columns 0, 2 and 3.
  for (uint32_t j = 0; j < th; ++j) {
    const uint32_t sj = static_cast<uint32_t>((uint64_t{2 * j + 1} * sh) / (2 * uint64_t{th}));
    for (uint32_t i = 0; i < tw; ++i) {
      const uint32_t si = static_cast<uint32_t>((uint64_t{2 * i + 1} * sw) / (2 * uint64_t{tw}));
      target[j * tw + i] = source[sj * sw + si];
    }
  }
}

bool ResamplePicture(const uint8_t* source, uint16_t sw, uint16_t sh, uint8_t* target,
                     uint16_t tw, uint16_t th, CQXF_ErrorManager& failure) {
  CQXF_Image from, to;
  if (!from.Create(sw, sh, CQXF_Image::kRGBA)) {
    failure.CopyError(from);
    return false;
  }
  // One copy moves all planes, which relies on the image keeping them back to back, unpadded and
  // in the block's order.
  std::memcpy(from.GetPlane(0), source, size_t{qxskin::kImagePlanes} * from.GetPlaneSize());
  if (!ResampleImage(from, to, tw, th)) {
    failure.CopyError(to);
    return false;
  }
  std::memcpy(target, to.GetPlane(0), size_t{qxskin::kImagePlanes} * to.GetPlaneSize());
  return true;
}

}  // namespace

bool ScaleLookBlock(const uint8_t* block, uint32_t size, qxschema::LookForm form, bool isDouble,
                    uint32_t dpi, CQXF_Mem& out, CQXF_ErrorManager& failure) {
  if (dpi == 0) {
    failure.SetError(qxerr::kInvalidArgument);
    return false;
  }
  const uint32_t planes = PlanesOf(form);
  qxskin::ImageRect rect;
  // An odd edge in a double look would lose half a pixel in the division below. Here it is an
  // error, whereas ReadDoubleLook passes such a look over.
  if (!qxskin::ReadImageRect(block, size, planes, rect) ||
      (isDouble && ((rect.left | rect.top | rect.right | rect.bottom) & 1) != 0)) {
    failure.SetError(qxerr::kSkinValueMissing);
    return false;
  }
  const uint32_t sourceScale = isDouble ? 2 : 1;  // the source's resolution in multiples of 1×
  const uint32_t sw = rect.right - rect.left, sh = rect.bottom - rect.top;
  // Edges are scaled, not sizes, so looks that share an edge still meet. Double edges 20 and 60 at
  // 144 DPI are 10 and 30 at 1×, then 15 and 45: 40 source columns become 30.
  const int32_t edges[4] = {
      ScaleCoord(rect.left / sourceScale, dpi), ScaleCoord(rect.top / sourceScale, dpi),
      ScaleCoord(rect.right / sourceScale, dpi), ScaleCoord(rect.bottom / sourceScale, dpi)};
  // The header holds 16-bit edges, and the casts of tw and th below rely on this bound too.
  for (const int32_t edge : edges) {
    if (edge > UINT16_MAX) {
      failure.SetError(qxerr::kInvalidArgument);
      return false;
    }
  }
  const uint32_t tw = uint32_t(edges[2] - edges[0]), th = uint32_t(edges[3] - edges[1]);
  // Worked out in 64 bits because two planes of 65535 by 65535 pixels already exceed 32.
  const uint64_t bodySize = uint64_t{planes} * tw * th;
  if (bodySize > UINT32_MAX - qxskin::kImageHeaderSize) {
    failure.SetError(qxerr::kInvalidArgument);
    return false;
  }
  if (!out.Alloc(static_cast<uint32_t>(qxskin::kImageHeaderSize + bodySize))) {
    failure.CopyError(out);
    return false;
  }
  uint8_t* header = out.GetData();
  qxskin::WriteBE16(header + qxskin::kImageLeftOffset, uint16_t(edges[0]));
  qxskin::WriteBE16(header + qxskin::kImageTopOffset, uint16_t(edges[1]));
  qxskin::WriteBE16(header + qxskin::kImageRightOffset, uint16_t(edges[2]));
  qxskin::WriteBE16(header + qxskin::kImageBottomOffset, uint16_t(edges[3]));
  // Equal edges stay equal at every scale: a body to fill has a source.
  if (bodySize == 0) return true;
  const uint8_t* from = block + qxskin::kImageHeaderSize;
  uint8_t* to = header + qxskin::kImageHeaderSize;
  if (form != qxschema::LookForm::kImage) {
    SampleNearest(from, sw, sh, to, tw, th);
    return true;
  }
  return ResamplePicture(from, uint16_t(sw), uint16_t(sh), to, uint16_t(tw), uint16_t(th),
                         failure);
}

bool UnpackLookAt(CQXF_Storage& storage, const CQXF_String& path, qxschema::LookForm form,
                  uint32_t dpi, CQXF_Mem& out, CQXF_ErrorManager& failure) {
  // The block's layout is not checked on this route.
  if (dpi == kBaseDpi) return qxstore::UnpackBlock(storage, path, out, failure);
  if (dpi == 0) {
    failure.SetError(qxerr::kInvalidArgument);
    return false;
  }
  // Kept apart from out, because ScaleLookBlock allocates out before it reads the source's pixels.
  CQXF_Mem source;
  qxskin::ImageRect rect;
  // Below 96 DPI the double look is not even searched for: 120 tries it first, 72 goes straight to
  // the 1× look.
  const bool isDouble = dpi > kBaseDpi && ReadDoubleLook(storage, path, PlanesOf(form), source, rect);
  if (isDouble && dpi == kDoubleDpi) {
    out.Swap(source);
    return true;
  }
  // Replaces whatever a rejected double look left in source, and this time a failure is reported.
  if (!isDouble && !qxstore::UnpackBlock(storage, path, source, failure)) return false;
  return ScaleLookBlock(source.GetData(), source.GetSize(), form, isDouble, dpi, out, failure);
}

CQXF_String FontPathAt(CQXF_Storage& storage, const char* name, uint32_t dpi) {
  CQXF_String path;
  if (dpi != kBaseDpi) {
    path.Format(qxschema::kScaledFontPathFormat, name, ScalePercent(dpi));
    if (storage.GetType(path) == qxfmt::kKindBlock) return path;
  }
  // This path is returned without a check that the package holds it.
  path.Format(qxschema::kFontPathFormat, name);
  return path;
}

}  // namespace qxgfx
