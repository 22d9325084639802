#include "tools/gallery/gallery.h"

#include <algorithm>
#include <memory>

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/control_factory.h"
#include "controls/edit_line.h"
#include "controls/list.h"
#include "controls/progress.h"
#include "controls/ruler.h"
#include "controls/scroll_bar.h"
#include "controls/slider.h"
#include "controls/static_image.h"
#include "controls/static_text.h"
#include "graphics/font.h"
#include "graphics/text_layer.h"
#include "platform/gui.h"
#include "platform/platform.h"
#include "platform/sim/sim_gui.h"
#include "storage/package_schema.h"
#include "storage/storage.h"
#include "tools/qxpack/lib/skin.h"
#include "window/window.h"
#include "window/window_app.h"

namespace qxgallery {
namespace {

namespace s = qxschema;

// Room around each control in its cell, and between cells and rows.
constexpr int32_t kMargin = 6;
constexpr uint32_t kGap = 10;
constexpr uint32_t kSheetColour = 0x202020;
constexpr uint32_t kLabelColour = 0xE0E0E0;
constexpr uint16_t kLabelSpacing = 15;

// The package as windows see it.
class GalleryApp : public qxwin::IWindowApp {
public:
  bool Open(const std::vector<uint8_t>& package) {
    m_package = package;
    return m_storage.OpenMemory(m_package.data(), uint32_t(m_package.size()));
  }
  CQXF_Storage* GetStorage() override { return &m_storage; }
  const qxctl::KindEntry* FindControlKind(uint8_t kind) const override {
    return qxctl::FindKind(kind);
  }
  bool GetShadowsEnabled() const override { return false; }
  uint32_t GetAcceleratorCount() const override { return 0; }
  uint16_t FindAccelerator(uint8_t, bool, bool, bool) const override {
    return qxwin::kNoAcceleratorCommand;
  }
  void OnWindowClosing(CQXF_Window*) override {}

private:
  std::vector<uint8_t> m_package;
  CQXF_Storage m_storage;
};

struct KindName {
  const char* tomlName;
  uint8_t kind;
};

// The kinds the framework builds, as skin.toml names them.
constexpr KindName kKinds[] = {
    {"button", qxctl::kButton},           {"check box", qxctl::kCheckBox},
    {"scroll bar", qxctl::kScrollBar},    {"progress", qxctl::kProgress},
    {"static image", qxctl::kStaticImage}, {"static text", qxctl::kStaticText},
    {"radio button", qxctl::kRadioButton}, {"edit", qxctl::kEditLine},
    {"list", qxctl::kList},               {"slider", qxctl::kSlider},
    {"ruler", qxctl::kRuler},
};

// Drives one control of a fresh window into each of its looks.
class LookDriver {
public:
  LookDriver(qxsim::SimGui& gui, CQXF_Window& window, CQXF_Control& control, CQXF_Font* font)
      : m_gui(gui), m_window(window), m_control(control), m_font(font) {}

  // The look names of a kind, in the order the sheet shows them.
  static std::vector<std::string> Looks(uint8_t kind) {
    switch (kind) {
      case qxctl::kButton:
        return {s::kNormal, s::kHighlighted, s::kPressed, s::kPressedMouseOut, s::kDisabled};
      case qxctl::kCheckBox:
        return {s::kNormalOff,  s::kHighlightedOff,     s::kPressedOff,
                s::kPressedMouseOutOff, s::kDisabledOff, s::kNormalOn,
                s::kHighlightedOn,  s::kPressedOn,      s::kPressedMouseOutOn,
                s::kDisabledOn};
      case qxctl::kScrollBar:
        return {s::kNormal, s::kHighlighted, s::kPressed, s::kDisabled};
      case qxctl::kProgress:
        return {"0 %", "25 %", "50 %", "75 %", "100 %"};
      case qxctl::kRadioButton:
        return {s::kNormalOff,   s::kHighlighted, s::kPressed, s::kPressedMouseOut,
                s::kDisabledOff, s::kNormalOn,    s::kDisabledOn};
      case qxctl::kEditLine:
        return {s::kNormal, s::kHighlighted, "Focused", s::kDisabled};
      case qxctl::kList:
        return {s::kNormal, s::kHighlighted, "Working", s::kDisabled};
      case qxctl::kSlider:
        return {s::kNormal, s::kHighlighted, s::kPressed, s::kDisabled};
      default:
        return {s::kNormal, s::kDisabled};
    }
  }

  void Show(const std::string& look) {
    const uint8_t kind = m_control.GetKind();
    if (kind == qxctl::kStaticText) {
      auto& text = static_cast<CQXF_CtrlStaticText&>(m_control);
      text.SetFont(m_font);
      text.SetText(m_control.GetName().GetBuffer(), kLabelSpacing, 0, 0);
      text.Refresh();
    }
    if (kind == qxctl::kScrollBar) {
      // A thumb of a fifth of the track, a third of the way down.
      auto& bar = static_cast<CQXF_CtrlScrollBar&>(m_control);
      bar.SetRange(105, 21);
      bar.SetPosition(28);
    }
    if (kind == qxctl::kProgress) {
      static_cast<CQXF_CtrlProgress&>(m_control).SetValue(std::stod(look));
      return;
    }
    ShowContent(kind);
    const bool on = look.size() > 3 && look.compare(look.size() - 3, 3, " On") == 0;
    if ((kind == qxctl::kCheckBox || kind == qxctl::kRadioButton) && on)
      m_control.SetChecked(true, false);
    if (look == "Focused" || look == "Working") {
      m_control.SetFocused(true);
    } else if (look.rfind(s::kDisabled, 0) == 0) {
      m_control.SetEnabled(false);
    } else if (look.rfind(s::kHighlighted, 0) == 0) {
      MoveTo(Inside(false));
    } else if (look.rfind(s::kPressedMouseOut, 0) == 0) {
      MoveTo(Inside(true));
      Press();
      MoveTo(Outside());
    } else if (look.rfind(s::kPressed, 0) == 0) {
      MoveTo(Inside(true));
      Press();
    }
  }

  // What the cell shows: the control's pictures and a margin.
  QXRect Area() const {
    QXRect area = Bounds();
    if (m_control.GetKind() == qxctl::kScrollBar) {
      const auto& bar = static_cast<const CQXF_CtrlScrollBar&>(m_control);
      area = bar.GetTrack();
      if (bar.GetBackgroundLayer().GetPixels())
        qxctl::UniteRect(area, bar.GetBackgroundLayer().GetBounds());
    }
    if (qxctl::IsNoRect(area) || area.IsEmpty()) return QXRect{};
    return QXRect{std::max(area.x0 - kMargin, 0), std::max(area.y0 - kMargin, 0),
                  std::min(area.x1 + kMargin, int32_t(m_window.GetWidth())),
                  std::min(area.y1 + kMargin, int32_t(m_window.GetHeight()))};
  }

private:
  // The control's pictures; a slider's are its two layers.
  QXRect Bounds() const {
    if (m_control.GetKind() != qxctl::kSlider) return m_control.GetRect();
    const auto& slider = static_cast<const CQXF_CtrlSlider&>(m_control);
    QXRect area = qxctl::kNoRect;
    for (const CQXF_Layer* layer : {&slider.GetBackgroundLayer(), &slider.GetThumbLayer()})
      if (layer->GetPixels()) qxctl::UniteRect(area, layer->GetBounds());
    return area;
  }
  // What the kinds that show text or values show in every look.
  void ShowContent(uint8_t kind) {
    const char* name = m_control.GetName().GetBuffer();
    if (kind == qxctl::kEditLine) {
      auto& edit = static_cast<CQXF_CtrlEditLine&>(m_control);
      edit.SetFont(m_font);
      edit.SetText(name);
    } else if (kind == qxctl::kList) {
      // As many items as fit, the second one selected.
      auto& list = static_cast<CQXF_CtrlList&>(m_control);
      const QXRect& r = list.GetListRect();
      const int32_t rows = std::max((r.y1 - r.y0 - 5) / 20, 1);
      list.SetFont(m_font);
      list.SetVisibleRows(rows);
      for (int32_t i = 0; i < rows; ++i)
        list.AddItem((std::string(name) + " " + std::to_string(i + 1)).c_str());
      list.SelectRange(1, 1, true, false);
    } else if (kind == qxctl::kSlider) {
      auto& slider = static_cast<CQXF_CtrlSlider&>(m_control);
      slider.MoveToPoint(slider.GetPointCount() / 3, false);
    } else if (kind == qxctl::kRuler) {
      // Labelled, with the marker a third of the way along.
      auto& ruler = static_cast<CQXF_CtrlRuler&>(m_control);
      const QXRect r = ruler.GetRect();
      ruler.SetFont(m_font);
      ruler.SetMarker(uint16_t(std::max(r.x1 - r.x0, r.y1 - r.y0) / 3));
      ruler.Refresh();
    }
  }
  // The hit point nearest the middle of the control, or of a scroll bar's
  // thumb when it is to be grabbed.
  qxp::Point Inside(bool grab) const {
    QXRect area = Bounds();
    if (m_control.GetKind() == qxctl::kScrollBar) {
      const auto& bar = static_cast<const CQXF_CtrlScrollBar&>(m_control);
      area = grab ? bar.GetThumbRect() : bar.GetTrack();
    }
    const int32_t cx = (area.x0 + area.x1) / 2;
    const int32_t cy = (area.y0 + area.y1) / 2;
    qxp::Point best{cx, cy};
    int64_t bestDistance = -1;
    for (int32_t y = 0; y < m_window.GetHeight(); ++y) {
      for (int32_t x = 0; x < m_window.GetWidth(); ++x) {
        if (!m_control.HitTestShape(x, y)) continue;
        const int64_t d = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
        if (bestDistance < 0 || d < bestDistance) {
          bestDistance = d;
          best = qxp::Point{x, y};
        }
      }
    }
    return best;
  }
  qxp::Point Outside() const {
    const QXRect area = Area();
    return qxp::Point{area.x1 + kMargin, area.y1 + kMargin};
  }
  void MoveTo(qxp::Point point) {
    qxp::Rect frame;
    m_window.GetWindowRect(frame);
    m_gui.MoveMouse(frame.left + point.x, frame.top + point.y);
    m_gui.RunPending();
  }
  void Press() {
    m_gui.PressButton(qxsim::MouseButton::kLeft);
    m_gui.RunPending();
  }

  qxsim::SimGui& m_gui;
  CQXF_Window& m_window;
  CQXF_Control& m_control;
  CQXF_Font* m_font;
};

// The screen inside area (window coordinates) as a picture.
qxpack::RgbaImage Capture(qxsim::SimGui& gui, CQXF_Window& window, const QXRect& area) {
  qxp::Rect frame;
  window.GetWindowRect(frame);
  qxpack::RgbaImage image;
  image.Resize(uint32_t(area.x1 - area.x0), uint32_t(area.y1 - area.y0));
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t rgb = gui.ScreenPixel(frame.left + area.x0 + int32_t(x),
                                           frame.top + area.y0 + int32_t(y));
      uint8_t* p = image.At(x, y);
      p[0] = uint8_t(rgb >> 16);
      p[1] = uint8_t(rgb >> 8);
      p[2] = uint8_t(rgb);
      p[3] = 255;
    }
  }
  return image;
}

}  // namespace

std::unique_ptr<CQXF_Font> LabelFont(const qxpack::Skin& skin) {
  if (skin.Fonts().empty()) return nullptr;
  const qxpack::SharedBytes& payload = skin.Fonts().front().payload;
  auto font = std::make_unique<CQXF_Font>();
  if (!font->LoadFromMemory(payload.data(), uint32_t(payload.size()))) return nullptr;
  return font;
}

bool RenderLooks(const qxpack::Skin& skin, const std::vector<uint8_t>& package,
                 std::vector<Row>& rows, std::string& error) {
  auto* gui = dynamic_cast<qxsim::SimGui*>(&qxp::Gui());
  if (!gui) {
    error = "the looks are drawn on the simulated Windows only";
    return false;
  }
  GalleryApp app;
  if (!app.Open(package)) {
    error = "the package does not open";
    return false;
  }
  std::unique_ptr<CQXF_Font> font = LabelFont(skin);
  for (const qxpack::SkinElement& element : skin.Controls()) {
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds)
      if (element.desc && element.desc->tomlName == std::string(k.tomlName)) kind = &k;
    if (!kind) continue;
    Row row{element.name, kind->tomlName, {}};
    for (const std::string& look : LookDriver::Looks(kind->kind)) {
      // A fresh window for each look: nothing of the last look stays.
      CQXF_Window window;
      if (!window.CreateFromResources(kNoCoord, kNoCoord, nullptr, "Main")) {
        error = "the window \"Main\" cannot be created (error " +
                std::to_string(window.GetError()) + ")";
        return false;
      }
      window.Compose(kNoCoord, kNoCoord, kNoCoord, kNoCoord);
      window.Show();
      gui->MoveMouse(0, 0);
      gui->RunPending();
      const int32_t index = window.CreateControl(kind->kind, element.name.c_str());
      if (index < 0) break;  // reported by the skin check; the sheet leaves it out
      LookDriver driver(*gui, window, *window.GetControl(index), font.get());
      driver.Show(look);
      const QXRect area = driver.Area();
      if (area.IsEmpty()) break;
      row.cells.push_back(Cell{look, Capture(*gui, window, area)});
      // Let go of the mouse before the window goes.
      gui->ReleaseButton(qxsim::MouseButton::kLeft);
      gui->RunPending();
    }
    if (!row.cells.empty()) rows.push_back(std::move(row));
  }
  return true;
}

namespace {

// A label as a coverage plane.
struct Label {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> coverage;
};

Label RenderLabel(CQXF_Font* font, const std::string& text) {
  Label label;
  if (!font || text.empty()) return label;
  CQXF_TextLayer layer;
  layer.SetFont(font);
  if (!layer.SetText(text.c_str(), kLabelColour, kLabelSpacing, 0, 0)) return label;
  label.width = layer.GetWidth();
  label.height = layer.GetHeight();
  const uint8_t* alpha = layer.GetPlane(3);
  if (alpha) label.coverage.assign(alpha, alpha + layer.GetPlaneSize());
  return label;
}

void DrawLabel(qxpack::RgbaImage& sheet, const Label& label, uint32_t left, uint32_t top) {
  for (uint32_t y = 0; y < label.height && top + y < sheet.height; ++y) {
    for (uint32_t x = 0; x < label.width && left + x < sheet.width; ++x) {
      const uint32_t a = label.coverage[y * label.width + x];
      uint8_t* p = sheet.At(left + x, top + y);
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t ink = (kLabelColour >> (16 - 8 * k)) & 0xFF;
        p[k] = uint8_t((ink * a + p[k] * (255 - a)) / 255);
      }
    }
  }
}

void Paste(qxpack::RgbaImage& sheet, const qxpack::RgbaImage& image, uint32_t left,
           uint32_t top) {
  for (uint32_t y = 0; y < image.height && top + y < sheet.height; ++y)
    for (uint32_t x = 0; x < image.width && left + x < sheet.width; ++x)
      std::copy_n(image.At(x, y), 4, sheet.At(left + x, top + y));
}

}  // namespace

qxpack::RgbaImage LayOut(const std::vector<Row>& rows, CQXF_Font* font) {
  // Names on the left, then each look under its name.
  std::vector<Label> names;
  std::vector<std::vector<Label>> looks;
  uint32_t nameWidth = 0;
  for (const Row& row : rows) {
    names.push_back(RenderLabel(font, row.name + " (" + row.kind + ")"));
    nameWidth = std::max(nameWidth, names.back().width);
    looks.emplace_back();
    for (const Cell& cell : row.cells) looks.back().push_back(RenderLabel(font, cell.look));
  }
  const uint32_t lookHeight = font ? uint32_t(std::max<int16_t>(font->GetLineHeight(), 0)) : 0;
  uint32_t width = 0;
  uint32_t height = kGap;
  std::vector<uint32_t> rowTops;
  for (size_t r = 0; r < rows.size(); ++r) {
    uint32_t x = kGap + nameWidth + kGap;
    uint32_t cellHeight = names[r].height;
    for (size_t c = 0; c < rows[r].cells.size(); ++c) {
      const qxpack::RgbaImage& image = rows[r].cells[c].image;
      x += std::max(image.width, looks[r][c].width) + kGap;
      cellHeight = std::max(cellHeight, lookHeight + image.height);
    }
    width = std::max(width, x);
    rowTops.push_back(height);
    height += cellHeight + kGap;
  }
  qxpack::RgbaImage sheet;
  sheet.Resize(std::max(width, kGap), std::max(height, kGap));
  for (uint32_t y = 0; y < sheet.height; ++y)
    for (uint32_t x = 0; x < sheet.width; ++x) {
      uint8_t* p = sheet.At(x, y);
      p[0] = uint8_t(kSheetColour >> 16);
      p[1] = uint8_t(kSheetColour >> 8);
      p[2] = uint8_t(kSheetColour);
      p[3] = 255;
    }
  for (size_t r = 0; r < rows.size(); ++r) {
    DrawLabel(sheet, names[r], kGap, rowTops[r] + lookHeight);
    uint32_t x = kGap + nameWidth + kGap;
    for (size_t c = 0; c < rows[r].cells.size(); ++c) {
      const qxpack::RgbaImage& image = rows[r].cells[c].image;
      DrawLabel(sheet, looks[r][c], x, rowTops[r]);
      Paste(sheet, image, x, rowTops[r] + lookHeight);
      x += std::max(image.width, looks[r][c].width) + kGap;
    }
  }
  return sheet;
}

}  // namespace qxgallery
