#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/control_factory.h"
#include "platform/platform.h"
#include "platform/sim/sim_gui.h"
#include "platform/win_messages.h"
#include "platform/sim/sim_system.h"
#include "tests/window/skin_package.h"
#include "window/window.h"

namespace qxtest {

// What controls and windows were told, in order, one line per call.
class EventLog {
public:
  void Add(const std::string& line) { m_lines.push_back(line); }
  template <class... Args>
  void Addf(const char* format, Args... args) {
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    Add(line);
  }
  const std::vector<std::string>& Lines() const { return m_lines; }
  void Clear() { m_lines.clear(); }
  // The lines that start with prefix.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : m_lines)
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }

private:
  std::vector<std::string> m_lines;
};

inline EventLog* g_log = nullptr;

// A control of any kind code with a rectangular shape and scripted answers.
class TestControl : public CQXF_Control {
public:
  explicit TestControl(uint8_t kind) : CQXF_Control(kind) {}

  bool Create(CQXF_Window* window, int32_t id, const CQXF_String& name,
              CQXF_Storage* storage) override {
    if (!CQXF_Control::Create(window, id, name, storage)) return false;
    if (failCreate) {
      SetError(qxerr::kSkinValueMissing);
      return false;
    }
    m_created = true;
    return true;
  }
  bool HitTestShape(int32_t x, int32_t y) override {
    return x >= shape.x0 && x < shape.x1 && y >= shape.y0 && y < shape.y1;
  }
  bool SetFocused(bool focused) override {
    if (focused) Log("focus");
    return CQXF_Control::SetFocused(focused);
  }
  bool SetChecked(bool checked, bool notify) override {
    Log(checked ? "checked" : "unchecked");
    m_checked = checked;
    return true;
  }
  bool OnTimer(uint32_t timer) override {
    Logf("timer %u", timer);
    return true;
  }
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override {
    Logf("move %d,%d,%u", x, y, keys);
    return handleMove;
  }
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override {
    Logf("down %d,%d,%u", x, y, keys);
    return handleDown;
  }
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override {
    Logf("up %d,%d,%u", x, y, keys);
    return handleUp;
  }
  bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) override {
    Logf("wheel %d,%d,%u,%d", x, y, keys, delta);
    return handleWheel;
  }
  bool OnKeyDown(uint8_t key, uint8_t modifiers) override {
    Logf("keydown %u,%u", key, modifiers);
    return handleKey;
  }
  bool OnKeyUp(uint8_t key, uint8_t modifiers) override {
    Logf("keyup %u,%u", key, modifiers);
    return handleKey;
  }
  bool OnChar(uint8_t character, uint8_t modifiers) override {
    Logf("char %u,%u", character, modifiers);
    return handleKey;
  }
  bool OnDoubleClick(int32_t x, int32_t y, uint8_t keys) override {
    Logf("double %d,%d", x, y);
    return true;
  }
  bool OnTripleClick(int32_t x, int32_t y, uint8_t keys) override {
    Logf("triple %d,%d", x, y);
    return true;
  }

  void SetGroup(uint8_t group) { m_group = group; }

  QXRect shape{0, 0, 0, 0};
  bool handleMove = false;
  bool handleDown = true;
  bool handleUp = true;
  bool handleWheel = true;
  bool handleKey = true;
  static inline bool failCreate = false;

private:
  void Log(const char* what) {
    if (g_log) g_log->Addf("%s %s", GetName().GetBuffer(), what);
  }
  template <class... Args>
  void Logf(const char* format, Args... args) {
    char text[120];
    std::snprintf(text, sizeof text, format, args...);
    Log(text);
  }
};

template <uint8_t Kind>
CQXF_Control* MakeTestControl() {
  return new TestControl(Kind);
}

// A window that records its event operations.
class TestWindow : public CQXF_Window {
public:
  bool OnCreated(CQXF_LayerSet* layers, uint16_t width, uint16_t height) override {
    Logf("created %u,%u", width, height);
    return createdAnswer;
  }
  bool OnTimer(uint32_t id) override {
    Logf("timer %u", id);
    return true;
  }
  bool OnMouseMove(int32_t x, int32_t y, uint8_t keys) override {
    Logf("move %d,%d,%u", x, y, keys);
    return false;
  }
  bool OnMouseDown(int32_t x, int32_t y, uint8_t keys) override {
    Logf("down %d,%d,%u", x, y, keys);
    return false;
  }
  bool OnMouseUp(int32_t x, int32_t y, uint8_t keys) override {
    Logf("up %d,%d,%u", x, y, keys);
    return false;
  }
  bool OnRightMouseDown(int32_t x, int32_t y, uint8_t keys) override {
    Logf("rdown %d,%d,%u", x, y, keys);
    return false;
  }
  bool OnRightMouseUp(int32_t x, int32_t y, uint8_t keys) override {
    Logf("rup %d,%d,%u", x, y, keys);
    return rightUpAnswer;
  }
  bool OnRightClick(int32_t x, int32_t y, uint8_t keys) override {
    Logf("rclick %d,%d,%u", x, y, keys);
    return true;
  }
  bool OnMouseWheel(int32_t x, int32_t y, uint8_t keys, int32_t delta) override {
    Logf("wheel %d,%d,%u,%d", x, y, keys, delta);
    return true;
  }
  bool OnKeyDown(uint8_t key, uint8_t modifiers) override {
    Logf("keydown %u,%u", key, modifiers);
    return keyAnswer;
  }
  bool OnKeyUp(uint8_t key, uint8_t modifiers) override {
    Logf("keyup %u,%u", key, modifiers);
    return keyAnswer;
  }
  bool OnChar(uint8_t character, uint8_t modifiers) override {
    Logf("char %u,%u", character, modifiers);
    return keyAnswer;
  }
  bool OnDoubleClick(int32_t x, int32_t y, uint8_t keys) override {
    Logf("double %d,%d", x, y);
    return false;
  }
  bool OnTripleClick(int32_t x, int32_t y, uint8_t keys) override {
    Logf("triple %d,%d", x, y);
    return false;
  }
  bool OnHoverChanged(int32_t index) override {
    Logf("hover %d", index);
    return hoverAnswer;
  }
  bool OnControlNotify(uint32_t code, int32_t index, const char* name, uint8_t kind,
                       void* data) override {
    Logf("notify %#x,%d,%s,%u", code, index, name ? name : "(null)", kind);
    return true;
  }

  bool createdAnswer = true;
  bool rightUpAnswer = false;
  bool keyAnswer = false;
  bool hoverAnswer = true;

private:
  template <class... Args>
  void Logf(const char* format, Args... args) {
    if (g_log) g_log->Addf((std::string("window ") + format).c_str(), args...);
  }
};

// The simulated machine with a 1024 x 738 work area on a white desktop, a
// test application, and test controls for every kind code.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    qxp::SetGui(&gui);
    qxp::SetSystem(&system);
    gui.SetWorkArea({0, 0, 1024, 738});
    gui.SetDesktopColour(0xFFFFFF);
    clock.AdvanceTo(100000);
    g_log = &log;
    for (uint8_t kind : {qxctl::kStaticImage, qxctl::kButton, qxctl::kEditLine})
      qxctl::SetKindMaker(kind, Maker(kind), &m_previous[kind]);
  }
  void TearDown() override {
    window.reset();
    for (uint8_t kind : {qxctl::kStaticImage, qxctl::kButton, qxctl::kEditLine})
      qxctl::SetKindMaker(kind, m_previous[kind]);
    TestControl::failCreate = false;
    g_log = nullptr;
    qxp::SetGui(nullptr);
    qxp::SetSystem(nullptr);
  }

  static qxctl::ControlMaker Maker(uint8_t kind) {
    switch (kind) {
      case qxctl::kStaticImage: return &MakeTestControl<qxctl::kStaticImage>;
      case qxctl::kButton: return &MakeTestControl<qxctl::kButton>;
      default: return &MakeTestControl<qxctl::kEditLine>;
    }
  }

  // A plain window of the given size at (x, y), without shadow, shown and
  // active, with the package open.
  TestWindow& PlainWindow(const Bytes& package, int32_t x = 100, int32_t y = 100,
                          uint16_t width = 300, uint16_t height = 200) {
    EXPECT_TRUE(app.Open(package));
    window = std::make_unique<TestWindow>();
    EXPECT_TRUE(window->CreateNative(width, height, x, y, nullptr, false, false, "Test"));
    window->Compose(-32000, -32000, -32000, -32000);
    window->Show();
    gui.RunPending();
    log.Clear();
    return *window;
  }

  TestControl& AddControl(uint8_t kind, const char* name, QXRect shape) {
    const int32_t index = window->CreateControl(kind, name);
    EXPECT_GE(index, 0) << name << ": error " << window->GetError();
    auto* control = static_cast<TestControl*>(window->GetControl(index));
    control->shape = shape;
    return *control;
  }

  qxsim::VirtualClock clock;
  qxsim::SimGui gui{clock};
  qxsim::SimSystem system{clock};
  TestApp app;
  EventLog log;
  std::unique_ptr<TestWindow> window;

private:
  qxctl::ControlMaker m_previous[16] = {};
};

}  // namespace qxtest
