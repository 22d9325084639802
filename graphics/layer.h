#pragma once
#include <cstdint>

#include "graphics/image.h"
#include "graphics/rect.h"

class CQXF_Mem;
class CQXF_Storage;
class CQXF_String;

// One bitmap of a window's stack: an image with a place in window
// coordinates, an opacity and a visibility flag. Changing a layer redraws
// nothing; its owner asks the window to recompose the affected rectangle.
class CQXF_Layer : public CQXF_Image {
public:
  // Stores the position, then creates an RGBA image; the position stays set
  // even when the image cannot be created.
  bool Create(int16_t x, int16_t y, uint16_t width, uint16_t height);

  bool SetPosition(int16_t x, int16_t y);
  bool GetPosition(int16_t& x, int16_t& y) const;
  int16_t GetX() const { return m_x; }
  int16_t GetY() const { return m_y; }
  QXRect GetBounds() const {
    return QXRect{m_x, m_y, int32_t{m_x} + GetWidth(), int32_t{m_y} + GetHeight()};
  }

  void SetOpacity(uint8_t opacity) { m_opacity = opacity; }
  uint8_t GetOpacity() const { return m_opacity; }
  void SetVisible(bool visible) { m_visible = visible; }
  bool IsVisible() const { return m_visible; }

  // Becomes the image of an unpacked image block: created at the block's
  // rectangle, the four planes copied in. A body that does not hold exactly
  // four planes of the rectangle's size is rejected (kSkinValueMissing) and
  // nothing is copied.
  bool LoadImageBlock(const uint8_t* payload, uint32_t size);
  // Reads the packed block value at path and loads it as above. As for a
  // window's bitmaps, a block that is missing, does not unpack or does not
  // match its rectangle is kSkinValueMissing; only a layer that cannot be
  // created keeps its own code. At another display scale than 96 DPI the
  // picture and its place are those qxgfx::UnpackLookAt gives for it.
  bool LoadImageBlock(CQXF_Storage& storage, const CQXF_String& path, uint32_t dpi = 96);

  // Takes a layer of the 100 % layout to a display scale (in DPI): its edges
  // move to their scaled places and its picture is resampled to fill them,
  // in its own format. 96 changes nothing. A place beyond the coordinates a
  // layer can hold is kInvalidArgument, and the layer stays as it was.
  bool ScaleTo(uint32_t dpi);

  // Exchanges the picture and its place with other's; the opacity and the
  // visibility stay, as they are the state of the layer in its stack. A
  // window takes a picture made aside this way once all of its new pictures
  // are there.
  void SwapPicture(CQXF_Layer& other);

private:
  int16_t m_x = 0;
  int16_t m_y = 0;
  uint8_t m_opacity = 255;
  bool m_visible = true;
};
