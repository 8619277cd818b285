#pragma once
// Shared helpers of the Paradox tool tests: temporary directories, the corpus, running the built
// tools as processes, patching bytes of a file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace tools::testing {

inline std::filesystem::path corpusDir() {
    return std::filesystem::path(TAVELIN_SHARED_DIR) / "paradox" / "corpus";
}

#define SKIP_WITHOUT_CORPUS()                                                             \
    if (!std::filesystem::exists(::tools::testing::corpusDir() / "MANIFEST.md")) {        \
        GTEST_SKIP() << "the Paradox corpus is not at " << ::tools::testing::corpusDir(); \
    }

using TempDir = testsupport::TempDir;

// Copies every file of a corpus table's family (same stem, any extension) into dir, writable.
inline void copyFamily(const std::string& corpusTable, const std::filesystem::path& dir) {
    const auto source = corpusDir() / corpusTable;
    for (const auto& e : std::filesystem::directory_iterator(source.parent_path())) {
        if (e.path().stem() == source.stem()) {
            const auto target = dir / e.path().filename();
            std::filesystem::copy_file(e.path(), target);
            std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
    }
}

inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Overwrites bytes of a file at an offset.
inline void patch(const std::filesystem::path& p, std::size_t offset,
                  const std::vector<unsigned char>& bytes) {
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Running the built tools through a POSIX shell (ToolsProcessTest; not in the Windows edition).
#if !defined(_WIN32)
struct ProcessResult {
    int status = -1;
    std::string out;  // standard output and standard error together
};

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs a shell command line and collects its output and exit status.
inline ProcessResult run(const std::string& command) {
    ProcessResult r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return r;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
        r.out.append(buf, n);
    }
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string tool(const std::string& name) {
    return quote((std::filesystem::path(TAVELIN_BUILD_DIR) / name).string());
}
#endif

}  // namespace tools::testing
