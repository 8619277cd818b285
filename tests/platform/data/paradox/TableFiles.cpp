/*
 * Builds the tables the driver tests run on, reads and patches their files as raw bytes, and opens
 * them through the driver. Each maker hands literal or computed rows to the table maker, so a test
 * can count on exact contents. Tests usually make a table, take a snapshot or patch some bytes,
 * open a cursor, and compare the files afterwards. The byte helpers keep no state: each call reads
 * or rewrites the whole file.
 */
#include "tests/platform/data/paradox/TableFiles.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/data/Errors.h"
#include "platform/text/AsciiCase.h"

namespace fs = std::filesystem;

namespace paradox::test {

fs::path corpusDir() {
    return fs::path(TAVELIN_SHARED_DIR) / "paradox" / "corpus";
}

void makeCustomer(const fs::path& dir) {
    makeCustomer(dir, {});
}

void makeCustomer(const fs::path& dir, const std::vector<std::string>& options) {
    static const std::vector<std::pair<std::string, std::string>> names{
        {"Elkins", "Susan"}, {"Fenton", "Paul"},    {"Arruda", "João"},  {"Barros", "Ana"},
        {"Campos", "Rui"},   {"Duarte", "Clara"},   {"Esteves", "Luis"}, {"Faria", "Marta"},
        {"Gomes", "Pedro"},  {"Henriques", "Ines"}, {"Lopes", "Tiago"},  {"Moura", "Rita"}};
    std::vector<std::string> allOptions{"--codepage", "850"};
    allOptions.insert(allOptions.end(), options.begin(), options.end());
    std::vector<testsupport::Row> rows;
    // Every column derives from the row's position: i = 1 gives number "1020", Zip "11010-020",
    // City "Santos" and an empty X, while i = 0, 3, 6 and 9 set X to "Y".
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string number = std::to_string(1015 + 5 * i);
        rows.push_back({number, names[i].first, names[i].second, number + " Ocean Drive",
                        i % 2 ? "Santos" : "Santa Cruz", "SP", "11010-" + number.substr(1),
                        "13 3222-" + number, "4000 0000 0000 " + number, "", i % 3 ? "" : "Y"});
    }
    testsupport::makeTable(dir, "CUSTOMER",
                           "Customer #:A4:key,Last Name:A15,First Name:A15,Address:A30,City:A15,"
                           "State:A2,Zip:A10,Phone:A12,Credit Card #:A20,Remarks:A248,X:A1",
                           rows, allOptions);
}

void makeIndexedCustomer(const fs::path& dir) {
    makeCustomer(dir, {"--index", "City", "--index", "State+Zip"});
}

void makeContacts(const fs::path& dir) {
    std::vector<testsupport::Row> rows;
    // A 2 KiB block holds at most 27 records of 75 bytes, so 55 rows is the smallest count that
    // needs a third block.
    for (int i = 1; i <= 55; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back(
            {"Contact " + n, "Name " + n, "Company " + n, "555-" + std::to_string(1000 + i)});
    }
    testsupport::makeTable(dir, "CONTACTS", "Last Name:A20,First Name:A20,Company:A20,Phone:A15",
                           rows, {"--codepage", "437"});
}

void makeAmount(const fs::path& dir) {
    testsupport::makeTable(
        dir, "AMOUNT", "Invoice:A6:key,Customer #:A4:key,Amount:$",
        {{"000101", "1015", "120.5"}, {"000102", "1020", "80"}, {"000103", "1015", "15.25"}});
}

void makeStore(const fs::path& dir) {
    testsupport::makeTable(dir, "STORE", "Store:A4:key,Name:A20,Opened:D",
                           {{"S001", "Centro", "1998-03-02"},
                            {"S002", "Boqueirão", "2001-07-16"},
                            {"S003", "Gonzaga", ""},
                            {"S004", "Ponta da Praia", "2010-11-30"}});
}

void copyFamily(const std::string& folder, const std::string& stem, const fs::path& to) {
    for (const auto& entry : fs::directory_iterator(corpusDir() / folder)) {
        const std::string fileStem = entry.path().stem().string();
        // The stem leaves out the extension, so one stem brings the table together with its index
        // files.
        if (!stem.empty() && !text::equalsIgnoringAsciiCase(fileStem, stem)) {
            continue;
        }
        const fs::path target = to / entry.path().filename();
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
        // Replaces whatever mode the copy took from the corpus file, so that a test can patch it.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    }
}

std::string readFile(const fs::path& file) {
    // Binary mode matters on Windows, where text mode would turn CR LF into LF and stop at a 0x1A
    // byte.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            // Keyed by bare name, so comparing two snapshots shows files added or removed as well
            // as changed bytes.
            files[entry.path().filename().string()] = readFile(entry.path());
        }
    }
    return files;
}

void patchByte(const fs::path& file, std::size_t at, std::uint8_t value) {
    std::string bytes = readFile(file);
    // An offset past the end throws here, before the file is rewritten, so a patch never lengthens
    // it.
    bytes.at(at) = char(value);
    writeFile(file, bytes);
}

void patchWord(const fs::path& file, std::size_t at, std::uint16_t value) {
    // Low byte first: 866 (0x0362) is stored as 0x62, then 0x03.
    patchByte(file, at, std::uint8_t(value & 0xFF));
    patchByte(file, at + 1, std::uint8_t(value >> 8));
}

std::uint16_t readWord(const fs::path& file, std::size_t at) {
    const std::string bytes = readFile(file);
    // Without the unsigned casts, a byte such as 0x87 could sign-extend where char is signed and
    // spoil the high byte.
    return std::uint16_t(std::uint8_t(bytes.at(at)) | (std::uint8_t(bytes.at(at + 1)) << 8));
}

std::uint32_t readDword(const fs::path& file, std::size_t at) {
    return readWord(file, at) | (std::uint32_t(readWord(file, at + 2)) << 16);
}

std::string pathOfHandle(files::FileHandle handle) {
#ifdef _WIN32
    wchar_t path[32768];
    const DWORD length = GetFinalPathNameByHandleW(handle, path, 32768, FILE_NAME_NORMALIZED);
    // On success the length leaves out the terminator; a buffer too small returns the size needed,
    // hence the upper check.
    return length == 0 || length >= 32768 ? std::string()
                                          : fs::path(std::wstring(path, length)).string();
#else
    std::error_code error;
    // With the error code passed, a failed lookup yields an empty path instead of throwing.
    return fs::read_symlink("/proc/self/fd/" + std::to_string(handle), error).string();
#endif
}

std::unique_ptr<data::TableCursor> openTable(const fs::path& dir, const std::string& table,
                                             DriverOptions options, data::OpenMode mode,
                                             const std::vector<std::string>& changeableFields) {
    auto driver = makeDriver(options);
    auto connection = driver->connect({{"PATH", dir.string()}}, "", mode);
    return changeableFields.empty() ? connection->openTable(table)
                                    : connection->openTableToChange(table, changeableFields);
}

std::size_t columnIndex(const data::TableCursor& cursor, const std::string& name) {
    const auto& columns = cursor.columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name) {
            return i;
        }
    }
    // Marks the test failed but does not stop it: the caller goes on with column 0.
    ADD_FAILURE() << "no column " << name;
    return 0;
}

}  // namespace paradox::test
