#pragma once
// A path as the program names files inside it: UTF-8 on both systems.

#include <filesystem>
#include <string>

namespace testsupport {

inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string units = path.u8string();
    return std::string(units.begin(), units.end());
}

}  // namespace testsupport
