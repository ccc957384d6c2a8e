#pragma once

// A fresh, empty folder of the test's own under the system's temporary folder.

#include <filesystem>
#include <string>
#include <unistd.h>

namespace ToolTest {

inline std::filesystem::path freshFolder(const std::string &name)
{
    const auto folder = std::filesystem::temp_directory_path()
        / ("ostrane_pellwick_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace ToolTest
