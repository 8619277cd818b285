#include "platform/data/paradox/OriginalEngineLocks.h"

#include <string>
#include <vector>

#include "platform/data/Errors.h"
#include "platform/data/files/FileSystem.h"
#include "platform/text/FileNameText.h"

namespace paradox {

std::vector<std::string> describeOriginalEngineLocks(const TableFamily& family) {
    std::vector<std::string> lines;
    for (const std::string& path : family.originalEngineLocks) {
        lines.push_back("Lock file: " + text::fileNameToCp1252(path) + " (modified " +
                        files::modificationTime(path) + ")");
    }
    return lines;
}

std::vector<std::string> originalEngineInLines(const TableFamily& family) {
    if (family.originalEngineLocks.empty()) {
        return {};
    }
    std::vector<std::string> lines = {
        "The table's directory holds lock files of the Paradox programs: they may be using the "
        "table, and their locks cannot be seen by this program.",
        "Table: " + text::fileNameToCp1252(family.tablePath)};
    const std::vector<std::string> locks = describeOriginalEngineLocks(family);
    lines.insert(lines.end(), locks.begin(), locks.end());
    lines.push_back(
        "Close every program that uses these tables, then try again. If none is running, the "
        "files were left over from a crash and may be deleted.");
    return lines;
}

void refuseWhileOriginalEngineIn(const TableFamily& family) {
    const std::vector<std::string> lines = originalEngineInLines(family);
    if (!lines.empty()) {
        throw data::EngineError(lines);
    }
}

}  // namespace paradox
