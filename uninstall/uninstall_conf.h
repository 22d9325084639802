#pragma once
#include <cstdint>
#include <string>
#include <vector>

// "Uninstall.conf" as the installer leaves it: a container of top-level
// values naming the product, the folders the installation created ("PathLog",
// one folder a line), every installed file ("File_0" ... "File_<n-1>" with
// n = "TotalFiles", the record itself last) and, when shortcuts were made,
// their Start-menu group, and the product's identity when its package had one.
// The file is read once, checked (magic and digest)
// and closed again, so that it can be deleted afterwards.
class CUninstallConf {
public:
  enum class Result { kRead, kMissing, kDamaged };

  Result Read(const std::string& path);

  const std::string& GetProduct() const { return m_product; }
  const std::vector<std::string>& GetFiles() const { return m_files; }
  // The folders of "PathLog", in the order logged (parents first), each
  // without its trailing backslash.
  const std::vector<std::string>& GetFolders() const { return m_folders; }
  bool HasShortcutGroup() const { return m_hasShortcutGroup; }
  const std::string& GetShortcutGroup() const { return m_shortcutGroup; }
  // Empty for a product without an identity.
  const std::string& GetProductId() const { return m_productId; }

  // A record holds a few dozen values; anything near these sizes did not
  // come from the installer.
  static constexpr uint32_t kMaxFileSize = 16u << 20;
  static constexpr uint32_t kMaxFiles = 100000;

private:
  Result Parse(const uint8_t* image, uint32_t size);

  std::string m_product;
  std::vector<std::string> m_files;
  std::vector<std::string> m_folders;
  bool m_hasShortcutGroup = false;
  std::string m_shortcutGroup;
  std::string m_productId;
};
