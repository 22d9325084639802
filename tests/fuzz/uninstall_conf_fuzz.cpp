// Arbitrary bytes as "Uninstall.conf": the record reader must take or refuse
// whatever a container holds, and the path rules must judge every path it
// gives. The digest is put right first, so that the bytes reach the values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/mem.h"
#include "fuzz_files.h"
#include "storage/md5_block.h"
#include "uninstall/install_folder.h"
#include "uninstall/uninstall_conf.h"

namespace {

// The record is looked for by path first; here it is the scratch file.
class ConfFiles : public FuzzFiles {
public:
  bool PathExists(const char* path) override { return ::access(path, F_OK) == 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ConfFiles files;
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() > 24) {
    CQXF_MD5Block md5;
    CQXF_Mem digest;
    md5.SetInput(bytes.data() + 24, static_cast<uint32_t>(bytes.size() - 24));
    md5.SetOutput(&digest);
    if (md5.Process() && digest.GetSize() == 16) std::memcpy(bytes.data() + 8, digest.GetData(), 16);
  }
  if (!files.Put(bytes.data(), bytes.size())) return 0;
  CUninstallConf conf;
  if (conf.Read(files.Path()) != CUninstallConf::Result::kRead) return 0;
  CInstallFolder folder("C:\\Program Files\\Ornimo\\Sample Filters");
  for (const std::string& file : conf.GetFiles()) folder.Contains(file);
  for (const std::string& logged : conf.GetFolders()) folder.IsOnTheWay(logged);
  CInstallFolder(conf.GetShortcutGroup()).Contains(conf.GetProduct());
  return 0;
}
