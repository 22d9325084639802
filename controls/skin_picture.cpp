/*
 * Creates a layer covering a control's rectangle and adds it to the control's window, copying the
 * failing object's error to the control.
 */
#include "controls/skin_picture.h"

#include "controls/control.h"
#include "graphics/layer.h"
#include "window/window.h"

namespace qxctl {

bool CreateControlLayer(CQXF_Control& control, CQXF_Layer& layer, const QXRect& bounds) {
  if (!layer.Create(int16_t(bounds.x0), int16_t(bounds.y0), uint16_t(bounds.x1 - bounds.x0),
                    uint16_t(bounds.y1 - bounds.y0))) {
    control.CopyError(layer);
    return false;
  }
  // The layer must exist before the window takes it.
  CQXF_Window* window = control.GetWindow();
  if (!window || window->AddLayer(&layer) < 0) {
    if (window) control.CopyError(*window);
    return false;
  }
  return true;
}

}  // namespace qxctl
