#include "platform/data/paradox/OriginalEngineLocks.h"

#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/data/Errors.h"
#include "platform/text/FileNameText.h"

namespace paradox {
namespace {

// "2026-12-15 09:41:07" in local time, or "unknown" when the file cannot be examined.
std::string modificationTime(const std::string& path) {
    struct stat info {};
    std::tm local{};
    if (::stat(path.c_str(), &info) != 0 || !::localtime_r(&info.st_mtime, &local)) {
        return "unknown";
    }
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local));
}

}  // namespace

void refuseWhileOriginalEngineIn(const TableFamily& family) {
    if (family.originalEngineLocks.empty()) {
        return;
    }
    std::vector<std::string> lines = {
        "The table's directory holds lock files of the Paradox programs: they may be using the "
        "table, and their locks cannot be seen by this program.",
        "Table: " + text::fileNameToCp1252(family.tablePath)};
    for (const std::string& path : family.originalEngineLocks) {
        lines.push_back("Lock file: " + text::fileNameToCp1252(path) + " (modified " +
                        modificationTime(path) + ")");
    }
    lines.push_back(
        "Close every program that uses these tables, then try again. If none is running, the "
        "files were left over from a crash and may be deleted.");
    throw data::EngineError(lines);
}

}  // namespace paradox
