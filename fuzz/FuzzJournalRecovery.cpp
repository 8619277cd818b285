// fuzz_journal_recovery: any bytes as the journal beside a made register (keyed on "Cliente"
// A4; "CGC" A20 and "Tipo" A1 side by side; "Nome" A40 in a secondary index, so that no post
// may change it), then the register opened for writing, which recovers a stopped step.
//
// Half of the inputs are taken as they are. The other half are framed so that they reach the
// checks behind the checksum: the input's first byte says so, its second byte is the number of
// ranges, and the rest is the payload of a journal of the current format, bound to the table as
// it is, under a checksum that holds.
//
// Invariants: the open either works or raises data::EngineError; any other exception, a crash or
// a hang is a finding. When it raises, no byte of the table changed. When it works, every byte
// that changed lies inside the CGC or Tipo field of a record of the chain (the only fields no key
// or index holds), and the journal is gone.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "normalisation/Register.h"
#include "platform/data/Driver.h"
#include "platform/data/EngineConfiguration.h"
#include "platform/data/Errors.h"
#include "platform/data/files/Crc32c.h"
#include "platform/data/files/File.h"
#include "platform/data/files/JournalFormat.h"
#include "platform/data/paradox/ParadoxDriver.h"
#include "platform/data/paradox/TableLayout.h"
#include "tools/TableWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStem = normalisation::Register::kTableName;
constexpr std::size_t kRows = 40;
constexpr std::size_t kRecordSize = 65;  // Cliente 4, CGC 20, Tipo 1, Nome 40
constexpr std::size_t kRecordsPerBlock = 15;
constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kWritableBegin = 4;  // CGC and Tipo
constexpr std::size_t kWritableEnd = 25;

struct Register {
    fs::path directory;
    fs::path table;
    fs::path journal;
    std::string bytes;  // the .DB as made
    std::size_t headerSize = 0;
};

const Register& madeRegister() {
    static const fuzzing::ScratchDirectory directory("journal");
    static const Register reg = [] {
        Register made;
        made.directory = directory.path();
        made.table = made.directory / (std::string(kStem) + ".DB");
        made.journal = made.directory / (std::string(kStem) + ".DB-journal");
        std::ostringstream rows;
        for (std::size_t i = 0; i < kRows; ++i) {
            rows << (i < 9 ? "000" : "00") << i + 1 << '\t' << 20000000000ULL + i * 7919 << "\t\t"
                 << "Cliente " << i + 1 << '\n';
        }
        std::istringstream in(rows.str());
        tools::MakeOptions options;
        options.blockSizeKiB = 1;
        options.indexes = {{"Nome"}};
        tools::makeTable(made.directory, kStem,
                         tools::parseFieldList("Cliente:A4:key,CGC:A20,Tipo:A1,Nome:A40"), options,
                         in);
        made.bytes = fuzzing::readFile(made.table);
        made.headerSize = std::size_t(static_cast<unsigned char>(made.bytes[2])) |
                          std::size_t(static_cast<unsigned char>(made.bytes[3])) << 8;
        return made;
    }();
    return reg;
}

// Whether byte `offset` of the table lies inside CGC or Tipo of one of its records.
bool mayChange(const Register& reg, std::size_t offset) {
    if (offset < reg.headerSize) {
        return false;
    }
    const std::size_t block = (offset - reg.headerSize) / kBlockSize;
    const std::size_t inBlock = (offset - reg.headerSize) % kBlockSize;
    if (inBlock < 6) {
        return false;
    }
    const std::size_t record = block * kRecordsPerBlock + (inBlock - 6) / kRecordSize;
    const std::size_t inRecord = (inBlock - 6) % kRecordSize;
    return (inBlock - 6) / kRecordSize < kRecordsPerBlock && record < kRows &&
           inRecord >= kWritableBegin && inRecord < kWritableEnd;
}

// A journal of the current format around `payload`, bound to the table as it is, naming CGC and
// Tipo as the fields its pass changes.
std::string framed(const Register& reg, std::uint8_t ranges, std::string_view payload) {
    files::JournalStep none;
    std::vector<char> bytes;
    {
        const files::File table(reg.table.string(), files::File::Mode::ReadOnly);
        files::serialiseJournal(none, paradox::snapshotOf(table), {{2, "CGC"}, {3, "Tipo"}}, 1,
                                bytes);
    }
    std::string journal(bytes.begin(), bytes.end());
    journal[8] = char(ranges);
    journal += payload;
    const auto put = [&journal](std::size_t at, std::uint64_t value, int length) {
        for (int i = 0; i < length; ++i) {
            journal[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
        }
    };
    constexpr std::size_t kHeaderSize = 96;
    put(16, journal.size() - kHeaderSize, 8);
    put(36, files::crc32c(std::string_view(journal).substr(kHeaderSize)), 4);
    const std::string_view header(journal.data(), kHeaderSize);
    put(32, files::crc32c(header.substr(36), files::crc32c(header.substr(0, 32))), 4);
    return journal;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    data::EngineConfiguration::setCurrent(data::EngineConfiguration::builtIn());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Register& reg = madeRegister();
    const std::string input = fuzzing::asText(data, size);
    fuzzing::writeFile(reg.table, reg.bytes);  // in place: the same file, as made
    const bool frame = size >= 2 && (data[0] & 1) != 0;
    fuzzing::writeFile(reg.journal, frame ? framed(reg, data[1], std::string_view(input).substr(2))
                                          : std::string_view(input));
    bool opened = false;
    try {
        const std::unique_ptr<data::Driver> driver = paradox::makeDriver();
        const std::unique_ptr<data::Connection> connection =
            driver->connect({{"PATH", reg.directory.string()}}, "");
        connection->openTableToChange(kStem, {"CGC", "Tipo"})->close();
        opened = true;
    } catch (const data::EngineError&) {
    } catch (const std::exception& e) {
        fuzzing::require(false, "the Paradox driver raised something other than EngineError",
                         e.what());
    }
    const std::string after = fuzzing::readFile(reg.table);
    fuzzing::require(after.size() == reg.bytes.size(), "the table's size changed");
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != reg.bytes[i]) {
            fuzzing::require(opened, "a refused journal changed the table", std::to_string(i));
            fuzzing::require(mayChange(reg, i), "recovery wrote outside CGC and Tipo",
                             std::to_string(i));
        }
    }
    if (opened) {
        fuzzing::require(!fs::exists(reg.journal), "a recovered journal was left behind");
    }
    return 0;
}
