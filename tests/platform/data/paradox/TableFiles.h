#pragma once
// Fixtures for the Paradox driver tests: corpus tables copied into a private temporary
// directory (the corpus itself is never written), whole-file snapshots, and small byte edits
// that build damaged or unusual tables from real ones.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/Driver.h"
#include "platform/data/Errors.h"
#include "platform/data/paradox/FileCalls.h"
#include "platform/data/paradox/ParadoxDriver.h"
#include "tests/support/ParadoxFixture.h"

namespace paradox::test {

std::filesystem::path corpusDir();

using TempDir = testsupport::TempDir;

// Copies every file of the corpus folder `folder` whose stem is `stem` (any case) into `to`,
// with write permission; an empty stem copies the whole folder.
void copyFamily(const std::string& folder, const std::string& stem,
                const std::filesystem::path& to);

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

// Every regular file of a directory with its bytes.
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir);

// Little-endian patches of a file, as the format describes its words.
void patchByte(const std::filesystem::path& file, std::size_t at, std::uint8_t value);
void patchWord(const std::filesystem::path& file, std::size_t at, std::uint16_t value);
std::uint16_t readWord(const std::filesystem::path& file, std::size_t at);
std::uint32_t readDword(const std::filesystem::path& file, std::size_t at);

// The path of the file open as `handle` ("" when the system does not tell).
std::string pathOfHandle(FileHandle handle);

// Opens `table` in `dir` through the driver, as the engine does.
std::unique_ptr<data::TableCursor> openTable(const std::filesystem::path& dir,
                                             const std::string& table, DriverOptions options = {});

// The column's index by name; fails the test when absent.
std::size_t columnIndex(const data::TableCursor& cursor, const std::string& name);

// The message of the EngineError that `action` raises ("" when it raises none).
template <typename Action>
std::string engineErrorOf(Action&& action) {
    try {
        action();
    } catch (const data::EngineError& error) {
        return error.what();
    }
    return "";
}

}  // namespace paradox::test
