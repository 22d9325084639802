#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/control_factory.h"
#include "foundation/mem.h"
#include "storage/format.h"
#include "storage/storage.h"
#include "tests/graphics/package_fixture.h"
#include "tests/storage/container_builder.h"
#include "window/window_app.h"

namespace qxtest {

using Bytes = std::vector<uint8_t>;

struct Rgba {
  uint8_t r, g, b, a;
};

// The rectangle of an image or mask block, in big-endian words.
inline Bytes BlockHeader(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
  Bytes out;
  for (uint16_t v : {left, top, uint16_t(left + width), uint16_t(top + height)}) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
  }
  return out;
}

// An image block: the rectangle, then the four planes.
inline Bytes ImageBlock(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                        const std::function<Rgba(int, int)>& pixel) {
  Bytes out = BlockHeader(left, top, width, height);
  const size_t plane = size_t{width} * height;
  out.resize(8 + 4 * plane);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgba p = pixel(x, y);
      const size_t at = 8 + size_t(y) * width + x;
      out[at] = p.r;
      out[at + plane] = p.g;
      out[at + 2 * plane] = p.b;
      out[at + 3 * plane] = p.a;
    }
  return out;
}

inline Bytes SolidImage(uint16_t left, uint16_t top, uint16_t width, uint16_t height, Rgba c) {
  return ImageBlock(left, top, width, height, [c](int, int) { return c; });
}

// A mask block: the rectangle, then one plane.
inline Bytes MaskBlock(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                       const std::function<uint8_t(int, int)>& value) {
  Bytes out = BlockHeader(left, top, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(value(x, y));
  return out;
}

// A package built value by value from full paths; the folders on the way
// are made as they are first needed.
class SkinPackage {
public:
  // The packed block of data, as the package stores every skin value.
  SkinPackage& Block(const std::string& path, const Bytes& data) { return Raw(path, PackBlock(data)); }
  // A block stored as it is (a damaged one).
  SkinPackage& Raw(const std::string& path, const Bytes& stored) {
    const auto [parent, name] = Split(path);
    m_builder.Add(qxfmt::kKindBlock, Folder(parent), m_nextId++, name,
                  ContainerBuilder::Sized(stored));
    return *this;
  }
  SkinPackage& AddFolder(const std::string& path) {
    Folder(path);
    return *this;
  }
  Bytes Build() const { return m_builder.Build(); }

private:
  static std::pair<std::string, std::string> Split(const std::string& path) {
    const size_t at = path.rfind('>');
    if (at == std::string::npos) return {"", path};
    return {path.substr(0, at), path.substr(at + 1)};
  }
  uint32_t Folder(const std::string& path) {
    if (path.empty()) return qxfmt::kTopLevelParent;
    auto found = m_folders.find(path);
    if (found != m_folders.end()) return found->second;
    const auto [parent, name] = Split(path);
    const uint32_t parentId = Folder(parent);
    const uint32_t id = m_nextId++;
    m_builder.Add(qxfmt::kKindFolder, parentId, id, name);
    m_folders[path] = id;
    return id;
  }

  ContainerBuilder m_builder;
  std::map<std::string, uint32_t> m_folders;
  uint32_t m_nextId = 1;
};

// The application as windows see it, over a package in memory.
class TestApp : public qxwin::IWindowApp {
public:
  bool Open(const Bytes& image) {
    m_image = image;
    m_open = m_storage.OpenMemory(m_image.data(), static_cast<uint32_t>(m_image.size()));
    return m_open;
  }
  CQXF_Storage* GetStorage() override { return m_open ? &m_storage : nullptr; }
  const qxctl::KindEntry* FindControlKind(uint8_t kind) const override {
    return qxctl::FindKind(kind);
  }
  bool GetShadowsEnabled() const override { return shadows; }
  uint32_t GetAcceleratorCount() const override { return uint32_t(accelerators.size()); }
  uint16_t FindAccelerator(uint8_t key, bool ctrl, bool alt, bool shift) const override {
    lookups.push_back(key);
    for (const auto& [k, command] : accelerators)
      if (k == key) return command;
    return qxwin::kNoAcceleratorCommand;
  }
  void OnWindowClosing(CQXF_Window* window) override { closing.push_back(window); }
  bool FollowsDisplayScale() const override { return followsScale; }

  bool shadows = true;
  bool followsScale = false;
  std::vector<std::pair<uint8_t, uint16_t>> accelerators;
  mutable std::vector<uint8_t> lookups;
  std::vector<CQXF_Window*> closing;

private:
  Bytes m_image;
  CQXF_Storage m_storage;
  bool m_open = false;
};

}  // namespace qxtest
