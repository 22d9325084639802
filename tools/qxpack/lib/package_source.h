#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qxpack {

// The bytes of a container given by the user: the file itself, or, when it
// is a Windows program (a setup built by qxpack), the package it carries as
// its resource "QXS4". `inSetup` tells which.
bool ReadPackageBytes(const std::filesystem::path& file, std::vector<uint8_t>& bytes, bool& inSetup,
                      std::string& error);

}  // namespace qxpack
