#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "platform/gui.h"
#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"

namespace qxtest {

// A window's message handler for tests: records every message it gets, lets
// a test answer some of them, and gives the rest the default handling.
class RecordingHandler : public qxp::IWindowHandler {
public:
  explicit RecordingHandler(qxp::IGui& gui) : m_gui(gui) {}

  intptr_t OnMessage(qxp::WindowHandle window, uint32_t message, uintptr_t wParam,
                     intptr_t lParam) override {
    seen.push_back({window, message, wParam, lParam, 0, {}});
    if (answer) {
      if (std::optional<intptr_t> result = answer(window, message, wParam, lParam)) return *result;
    }
    return m_gui.DefaultHandling(window, message, wParam, lParam);
  }

  // The messages with this number, in order.
  std::vector<qxp::Message> Only(uint32_t message) const {
    std::vector<qxp::Message> out;
    for (const qxp::Message& m : seen) {
      if (m.message == message) out.push_back(m);
    }
    return out;
  }
  // The numbers of the messages seen, leaving out the ones in ignore.
  std::vector<uint32_t> Numbers(const std::vector<uint32_t>& ignore = {}) const {
    std::vector<uint32_t> out;
    for (const qxp::Message& m : seen) {
      bool skip = false;
      for (uint32_t i : ignore) skip = skip || i == m.message;
      if (!skip) out.push_back(m.message);
    }
    return out;
  }

  std::function<std::optional<intptr_t>(qxp::WindowHandle, uint32_t, uintptr_t, intptr_t)> answer;
  std::vector<qxp::Message> seen;

private:
  qxp::IGui& m_gui;
};

// A borderless popup of a registered class, as the skinned window makes.
inline qxp::WindowHandle MakePopup(qxsim::SimGui& gui, qxp::IWindowHandler* handler, int32_t x,
                                   int32_t y, int32_t width, int32_t height,
                                   qxp::WindowHandle owner = nullptr, uint32_t exStyle = 0) {
  gui.RegisterWindowClass("Test Frame", 0x0800, true);
  qxp::WindowParams desc;
  desc.exStyle = exStyle;
  desc.className = "Test Frame";
  desc.title = "frame";
  desc.style = qxw::WS_POPUP;
  desc.x = x;
  desc.y = y;
  desc.width = width;
  desc.height = height;
  desc.parent = owner;
  desc.handler = handler;
  return gui.CreateNativeWindow(desc);
}

}  // namespace qxtest
