// fuzz_paradox_table: any bytes as a Paradox table family, opened and read through the Paradox
// driver. The input is the .DB file; when it holds the separator "|PX|", the part after it is
// the .PX, and a second separator starts an .X02 secondary index.
//
// Invariants: opening either works or raises data::EngineError naming the table; any other
// exception, a crash or a hang (libFuzzer's -timeout) is a finding. A table that opens reports
// a record count, stands on a row exactly when it has one, and gives every row's alpha values
// (at most the field's width). No byte of any file is written.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "normalisation/Register.h"
#include "platform/data/Driver.h"
#include "platform/data/EngineConfiguration.h"
#include "platform/data/Errors.h"
#include "platform/data/paradox/ParadoxDriver.h"

namespace {

constexpr std::string_view kSeparator = "|PX|";
constexpr const char* kStem = normalisation::Register::kTableName;

struct FamilyFile {
    std::string extension;
    std::optional<std::string> bytes;  // nullopt: the file is absent
};

// Splits the input into the .DB, .PX and .X02 files.
std::vector<FamilyFile> splitInput(std::string_view input) {
    std::vector<FamilyFile> files{
        {".DB", std::nullopt}, {".PX", std::nullopt}, {".X02", std::nullopt}};
    for (FamilyFile& file : files) {
        const std::size_t end = input.find(kSeparator);
        file.bytes = std::string(input.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + kSeparator.size());
    }
    return files;
}

void readEveryRow(data::TableCursor& table) {
    const std::vector<data::ColumnInfo>& columns = table.columns();
    const std::int64_t count = table.recordCount();
    fuzzing::require(count >= 0, "a Paradox table reported no record count");
    fuzzing::require(table.hasRow() == (count > 0), "hasRow() disagrees with the record count");
    for (std::int64_t row = 0; row < count; ++row) {
        for (std::size_t column = 0; column < columns.size(); ++column) {
            if (!columns[column].isText) {
                continue;
            }
            const data::FieldValue value = table.value(column);
            fuzzing::require(!value || value->size() <= columns[column].size,
                             "an alpha value is longer than its field", columns[column].name);
        }
        table.next();
    }
    table.close();
}

void openAndRead(const std::filesystem::path& directory) {
    const std::unique_ptr<data::Driver> driver = paradox::makeDriver();
    const std::unique_ptr<data::Connection> connection =
        driver->connect({{"PATH", directory.string()}}, "");
    const std::unique_ptr<data::TableCursor> table = connection->openTable(kStem);
    readEveryRow(*table);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // No site's drive map or aliases: the scratch directory is named as it is.
    data::EngineConfiguration::setCurrent(data::EngineConfiguration::builtIn());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::ScratchDirectory directory("paradox");
    const std::vector<FamilyFile> files =
        splitInput(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const FamilyFile& file : files) {
        const std::filesystem::path path = directory.path() / (kStem + file.extension);
        if (file.bytes) {
            fuzzing::writeFile(path, *file.bytes);
        } else {
            std::filesystem::remove(path);
        }
    }
    try {
        openAndRead(directory.path());
    } catch (const data::EngineError& e) {
        fuzzing::require(std::string_view(e.what()).find(kStem) != std::string_view::npos,
                         "an engine error does not name the table's file", e.what());
    } catch (const std::exception& e) {
        fuzzing::require(false, "the Paradox driver raised something other than EngineError",
                         e.what());
    }
    for (const FamilyFile& file : files) {
        if (file.bytes) {
            fuzzing::require(
                fuzzing::readFile(directory.path() / (kStem + file.extension)) == *file.bytes,
                "a file of the table changed while it was read", file.extension);
        }
    }
    return 0;
}
