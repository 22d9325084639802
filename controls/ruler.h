#pragma once
#include <cstdint>

#include "controls/static_image.h"

class CQXF_Font;

// A measuring scale over a static image: the layer keeps the colours of the
// skin picture, and the ruler makes its alpha opaque only where a tick, a
// number label or the dotted marker line is. It lies horizontally when its
// layer is at least as wide as high. Every look change and every Refresh
// draws the marks anew; the settings below take effect with the next
// Refresh.
class CQXF_CtrlRuler : public CQXF_CtrlStaticImage {
public:
  // The mark lengths, from the far margin inward.
  static constexpr uint32_t kMinorTick = 4;
  static constexpr uint32_t kMediumTick = 7;
  static constexpr uint32_t kMajorTick = 15;
  // Labels drawn at most in one drawing; later major ticks get none.
  static constexpr uint32_t kMaxLabels = 100;
  // Zoom exponents beyond these would make a tick period or the value
  // advance overflow its width, so they are drawn as these.
  static constexpr int8_t kMinZoom = -31;
  static constexpr int8_t kMaxZoom = 12;
  static constexpr uint16_t kNoMarker = 0xFFFF;

  CQXF_CtrlRuler();
  ~CQXF_CtrlRuler() override;

  void Refresh() override;

  // The labels' font (not owned); null draws no labels.
  void SetFont(CQXF_Font* font) { m_font = font; }
  // Modes 0 to 255; every mode is drawn with the integer scale.
  void SetMode(uint8_t mode) { m_mode = mode; }
  // Along the length: positions left unmarked at the start and the end.
  // Across: pixels (at 100 % display scale, as the tick lengths) left clear
  // on the near (top or left) side and on the far side, on which the ticks
  // stand.
  void SetMargins(uint16_t startMargin, uint16_t endMargin, uint16_t nearMargin,
                  uint16_t farMargin);
  // z <= 0: 2^-z units per pixel; z > 0: 2^z pixels per unit.
  void SetZoom(int8_t zoom) { m_zoom = zoom; }
  // The value at the first marked position; with a zoom above 0, phase is
  // how many pixels of the first unit lie before it.
  void SetOrigin(uint32_t origin, uint8_t phase);
  // The dotted line's position along the length; kNoMarker (or any
  // position beyond the length) draws none.
  void SetMarker(uint16_t position) { m_markerPos = position; }
  // The real-valued scale of modes 2 to 5, kept for the application.
  void SetScale(double scale) { m_scale = scale; }

  uint8_t GetMode() const { return m_mode; }
  int8_t GetZoom() const { return m_zoom; }
  uint32_t GetOrigin() const { return m_origin; }
  double GetScale() const { return m_scale; }
  bool IsHorizontal() const;

private:
  struct Label {
    int32_t value;
    uint32_t start;
  };

  void DrawMarks();
  // Sets the alpha at a position and an offset across the thickness.
  void Put(uint32_t position, uint32_t offset, uint8_t alpha);
  void DrawLabel(const Label& label);

  CQXF_Font* m_font = nullptr;
  uint8_t m_mode = 1;
  uint16_t m_startMargin = 0;
  uint16_t m_endMargin = 0;
  uint16_t m_nearMargin = 0;
  uint16_t m_farMargin = 0;
  int8_t m_zoom = 0;
  uint32_t m_origin = 0;
  uint8_t m_phase = 0;
  uint16_t m_markerPos = kNoMarker;
  double m_scale = 0.0;
  // The drawing's geometry: the layer's alpha plane, length and thickness.
  uint8_t* m_alpha = nullptr;
  uint32_t m_width = 0;
  uint32_t m_length = 0;
  uint32_t m_thickness = 0;
  uint32_t m_labelOffset = 0;  // the near margin at the display scale
  bool m_horizontal = true;
};
