#include "tests/support/TempDir.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

// A name nobody has taken: create_directory reports whether it made the directory itself, so
// two tests (or processes) never share one.
TempDir::TempDir() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("tavelin-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory under " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken the owner's rights on the directory away to see a refusal.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

fs::path TempDir::write(const std::string& name, const std::string& bytes) const {
    const fs::path file = m_path / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file;
}

WorkingDirectory::WorkingDirectory(const fs::path& dir) : m_previous(fs::current_path()) {
    fs::current_path(dir);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
}

}  // namespace testsupport
