#pragma once
#include <filesystem>
#include <ostream>
#include <string>

// The commands of qxpack, callable from tests. Each answers the process exit
// code: 0 on success, 1 when the input is wrong or a check fails. Results go
// to `out`, messages to `err`.
namespace qxpack {

int RunBuild(const std::filesystem::path& manifest, const std::filesystem::path& output,
             std::ostream& out, std::ostream& err);
int RunList(const std::filesystem::path& package, std::ostream& out, std::ostream& err);
int RunCat(const std::filesystem::path& package, const std::string& path, bool raw,
           std::ostream& out, std::ostream& err);
int RunVerify(const std::filesystem::path& package, std::ostream& out, std::ostream& err);
int RunExtract(const std::filesystem::path& package, const std::filesystem::path& folder,
               std::ostream& out, std::ostream& err);
int RunSkinSheet(const std::filesystem::path& skinFolder, const std::filesystem::path& output,
                 std::ostream& out, std::ostream& err);

}  // namespace qxpack
