// Bad input against the Paradox driver, over every unencrypted table of the corpus: the .DB cut
// short at every length of its header and around its block boundaries, and single bits flipped
// in its header, its block headers and its records, and in the headers of its index files.
//
// Each case must either read (every row's alpha values) or raise data::EngineError naming the
// damaged file; no case may crash or hang (the watchdog aborts, naming the case), and no byte
// of any file may change. When a damaged table still opens writable, an edit and post of one
// alpha field must either write that field's bytes only (the table then reads back exactly as
// before but for the new value) or raise EngineError having written nothing.
//
// By default each kind of damage is sampled, seeded per table so that every run tries the same
// cases; TAVELIN_BADINPUT_FULL=1 runs every truncation point and many more flips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data/Driver.h"
#include "platform/data/EngineConfiguration.h"
#include "platform/data/Errors.h"
#include "platform/data/paradox/ParadoxDriver.h"
#include "platform/text/AsciiCase.h"
#include "tests/badinput/Watchdog.h"
#include "tests/support/ParadoxFixture.h"

namespace badinput {
namespace {

namespace fs = std::filesystem;
using Values = std::vector<data::FieldValue>;

constexpr std::chrono::seconds kCaseLimit{20};

bool fullSweep() {
    const char* full = std::getenv("TAVELIN_BADINPUT_FULL");
    return full != nullptr && std::string(full) == "1";
}

fs::path corpusDir() {
    return fs::path(TAVELIN_SHARED_DIR) / "paradox" / "corpus";
}

// Overwrites the file in place and cuts it to size. (Truncating to zero first would make ext4
// flush the file on close, one disk write per case.)
void writeBytes(const fs::path& file, const std::string& bytes) {
    {
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
    }
    fs::resize_file(file, bytes.size());
}

unsigned word(const std::string& bytes, std::size_t at) {
    return unsigned(static_cast<unsigned char>(bytes[at])) |
           unsigned(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

unsigned dword(const std::string& bytes, std::size_t at) {
    return word(bytes, at) | word(bytes, at + 2) << 16;
}

bool isEncrypted(const std::string& header) {
    constexpr unsigned kFirstVersion4 = 5;
    if (header.size() < 0x78) {
        return false;
    }
    const unsigned version = static_cast<unsigned char>(header[0x39]);
    return dword(header, version >= kFirstVersion4 ? 0x5C : 0x25) != 0;
}

// The file's extension, upper-cased (".DB" for "x.db").
std::string upperExtension(const fs::path& file) {
    return text::asciiUpper(file.extension().string());
}

// Every unencrypted .DB of the corpus, as a path relative to it ("db/CONTACTS.DB").
std::vector<std::string> corpusTables() {
    std::vector<std::string> tables;
    for (const auto& entry : fs::recursive_directory_iterator(corpusDir())) {
        if (entry.is_regular_file() && upperExtension(entry.path()) == ".DB" &&
            !isEncrypted(testsupport::readFileBytes(entry.path()))) {
            tables.push_back(fs::relative(entry.path(), corpusDir()).string());
        }
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

// A seed that depends on the table's name only (std::hash may differ between libraries).
std::uint32_t seedOf(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

struct Outcome {
    std::optional<std::string> error;  // the EngineError's message
    Values values;                     // every alpha value, row by row
    bool writable = false;
};

// Counts what the cases did, for the summary each test prints.
struct Tally {
    std::size_t cases = 0;
    std::size_t read = 0;
    std::size_t refused = 0;
    std::size_t posted = 0;
    std::size_t postRefused = 0;
};

// One corpus table copied into its own directory, damaged case by case.
class Subject {
  public:
    Subject(const std::string& relativePath, const fs::path& root, Watchdog& watchdog, Tally& tally)
        : m_name(relativePath),
          m_dir(root / fs::path(relativePath).parent_path()),
          m_watchdog(watchdog),
          m_tally(tally) {
        fs::create_directories(m_dir);
        testsupport::copyCorpusFamily(relativePath, m_dir);
        m_table = m_dir / fs::path(relativePath).filename();
        m_stem = m_table.stem().string();
        m_pristine = testsupport::readFileBytes(m_table);
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (entry.path().stem() == m_stem && entry.path() != m_table) {
                m_others[entry.path()] = testsupport::readFileBytes(entry.path());
            }
        }
        m_pristineError = readTable(m_name + ": as it stands").error;
    }

    ~Subject() {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(m_dir, ignored)) {
            fs::remove(entry.path(), ignored);
        }
    }

    const std::string& pristine() const { return m_pristine; }
    std::size_t headerSize() const { return m_pristine.size() < 4 ? 0 : word(m_pristine, 2); }
    std::size_t blockSize() const {
        return m_pristine.size() < 6 ? 1024 : 1024u * static_cast<unsigned char>(m_pristine[5]);
    }
    // Blocks present in the file, the last one possibly short.
    std::size_t blocksInFile() const {
        const std::size_t header = headerSize();
        return m_pristine.size() <= header
                   ? 0
                   : (m_pristine.size() - header + blockSize() - 1) / blockSize();
    }
    // The index files beside the table (.PX, .Xnn, .XGn), which the driver reads too.
    std::vector<fs::path> indexFiles() const {
        std::vector<fs::path> files;
        for (const auto& [path, bytes] : m_others) {
            const std::string extension = upperExtension(path);
            if (extension == ".PX" || extension.starts_with(".X")) {
                files.push_back(path);
            }
        }
        return files;
    }

    // The .DB replaced by `bytes`: opened, read, and edited when it opens writable.
    void tableCase(const std::string& bytes, const std::string& what) {
        writeBytes(m_table, bytes);
        const std::string description = m_name + ": " + what;
        m_watchdog.begin(description);
        const Outcome outcome = readTable(description);
        expectNamed(outcome, m_table.filename().string(), description);
        EXPECT_TRUE(testsupport::readFileBytes(m_table) == bytes)
            << description << ": the table file changed while it was read";
        if (!outcome.error && outcome.writable) {
            editAndPost(bytes, outcome, description);
        }
        m_watchdog.end();
    }

    // The index file `index` replaced by `bytes`, the table intact.
    void indexCase(const fs::path& index, const std::string& bytes, const std::string& what) {
        writeBytes(m_table, m_pristine);
        writeBytes(index, bytes);
        const std::string description = m_name + ": " + index.filename().string() + " " + what;
        m_watchdog.begin(description);
        const Outcome outcome = readTable(description);
        // A table refused for its own sake (its code page, say) is refused before its indexes
        // are read.
        if (!m_pristineError || outcome.error != m_pristineError) {
            expectNamed(outcome, index.filename().string(), description);
        }
        EXPECT_TRUE(testsupport::readFileBytes(index) == bytes)
            << description << ": the index file changed while the table was read";
        EXPECT_TRUE(testsupport::readFileBytes(m_table) == m_pristine)
            << description << ": the table file changed while it was read";
        m_watchdog.end();
        writeBytes(index, m_others.at(index));
    }

    // No file beside the table changed during the cases.
    void expectFamilyUnchanged() const {
        for (const auto& [path, bytes] : m_others) {
            EXPECT_TRUE(testsupport::readFileBytes(path) == bytes)
                << m_name << ": " << path.filename() << " changed";
        }
    }

  private:
    Outcome readTable(const std::string& description) {
        ++m_tally.cases;
        Outcome outcome;
        try {
            const auto driver = paradox::makeDriver();
            const auto connection = driver->connect({{"PATH", m_dir.string()}}, "");
            const auto table = connection->openTable(m_stem);
            outcome.writable = !table->isReadOnly();
            const std::int64_t count = table->recordCount();
            EXPECT_GE(count, 0) << description;
            EXPECT_EQ(table->hasRow(), count > 0) << description;
            const auto& columns = table->columns();
            for (std::int64_t row = 0; row < count; ++row) {
                for (std::size_t column = 0; column < columns.size(); ++column) {
                    if (columns[column].isText) {
                        outcome.values.push_back(table->value(column));
                        EXPECT_LE(outcome.values.back().value_or("").size(), columns[column].size)
                            << description;
                    }
                }
                table->next();
            }
            table->close();
            ++m_tally.read;
        } catch (const data::EngineError& e) {
            outcome.error = e.what();
            ++m_tally.refused;
        } catch (const std::exception& e) {
            ADD_FAILURE() << description << ": not an EngineError: " << e.what();
            outcome.error = e.what();
        }
        return outcome;
    }

    static void expectNamed(const Outcome& outcome, const std::string& fileName,
                            const std::string& description) {
        if (outcome.error) {
            EXPECT_NE(outcome.error->find(fileName), std::string::npos)
                << description << ": the error does not name " << fileName << ":\n"
                << *outcome.error;
        }
    }

    // Edits the first row's last alpha field. Either exactly that field's bytes change and the
    // table reads back with the new value, or EngineError and nothing changes.
    void editAndPost(const std::string& before, const Outcome& read,
                     const std::string& description) {
        const auto driver = paradox::makeDriver();
        const auto connection = driver->connect({{"PATH", m_dir.string()}}, "");
        auto table = connection->openTable(m_stem);
        if (!table->hasRow()) {
            return;
        }
        const auto& columns = table->columns();
        std::size_t column = columns.size();
        std::size_t position = 0;  // of the field among the row's alpha values
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].isText) {
                position = column == columns.size() ? 0 : position + 1;
                column = i;
            }
        }
        if (column == columns.size()) {
            return;
        }
        const std::string value = table->value(column) == "Z" ? "Y" : "Z";
        try {
            table->edit();
            table->post({{column, value}});
            table->close();
        } catch (const data::EngineError& e) {
            ++m_tally.postRefused;
            table.reset();
            EXPECT_TRUE(testsupport::readFileBytes(m_table) == before)
                << description << ": a refused post wrote: " << e.what();
            return;
        }
        ++m_tally.posted;
        const std::string after = testsupport::readFileBytes(m_table);
        ASSERT_EQ(after.size(), before.size()) << description;
        std::size_t first = 0;
        while (first < after.size() && after[first] == before[first]) {
            ++first;
        }
        std::size_t last = after.size();
        while (last > first && after[last - 1] == before[last - 1]) {
            --last;
        }
        EXPECT_LE(last - first, columns[column].size)
            << description << ": the post wrote more than one field";
        Values expected = read.values;
        expected[position] = value;
        const Outcome reread = readTable(description + " (after a post)");
        EXPECT_FALSE(reread.error)
            << description << ": unreadable after a post: " << reread.error.value_or("");
        EXPECT_EQ(reread.values, expected) << description << ": the post changed other values";
    }

    std::string m_name;
    fs::path m_dir;
    Watchdog& m_watchdog;
    Tally& m_tally;
    fs::path m_table;
    std::string m_stem;
    std::string m_pristine;
    std::optional<std::string> m_pristineError;
    std::map<fs::path, std::string> m_others;
};

class ParadoxBadInputCorpusTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No site's drive map or aliases: the temporary directories are named as they are.
        data::EngineConfiguration::setCurrent(data::EngineConfiguration::builtIn());
    }

    void SetUp() override {
        if (!fs::exists(corpusDir() / "MANIFEST.md")) {
            GTEST_SKIP() << "the Paradox corpus is not available";
        }
        m_tables = corpusTables();
        ASSERT_GE(m_tables.size(), 50u);
    }

    // Runs `cases` on each table, then checks that no file beside the table changed.
    template <typename Cases>
    void forEachTable(Cases cases) {
        for (const std::string& name : m_tables) {
            Subject subject(name, m_dir.path(), m_watchdog, m_tally);
            std::mt19937 random(seedOf(name));
            cases(subject, random);
            subject.expectFamilyUnchanged();
        }
    }

    void TearDown() override {
        std::cout << "[ summary  ] " << m_tally.cases << " cases: " << m_tally.read << " read, "
                  << m_tally.refused
                  << " refused with an EngineError; posts on damaged tables: " << m_tally.posted
                  << " written, " << m_tally.postRefused << " refused"
                  << (fullSweep() ? " (full sweep)" : " (sample)") << '\n';
    }

    std::vector<std::string> m_tables;
    testsupport::TempDir m_dir;
    Watchdog m_watchdog{kCaseLimit};
    Tally m_tally;
};

std::size_t uniform(std::mt19937& random, std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
}

std::string flipped(const std::string& bytes, std::size_t at, unsigned bit) {
    std::string copy = bytes;
    copy[at] = char(copy[at] ^ (1u << bit));
    return copy;
}

std::string bitName(std::size_t at, unsigned bit) {
    return "bit " + std::to_string(bit) + " of byte " + std::to_string(at);
}

// The lengths to cut the table to: all of the header's (sampled: its fixed part and every
// seventh beyond), around each block boundary (sampled: the first three and the last two
// blocks), and random points.
std::set<std::size_t> cutLengths(const Subject& subject, std::mt19937& random) {
    const bool full = fullSweep();
    const std::size_t size = subject.pristine().size();
    const std::size_t header = subject.headerSize();
    std::set<std::size_t> lengths;
    for (std::size_t length = 0; length <= header; ++length) {
        if (full || length < 0x80 || length % 7 == 0 || length + 3 >= header) {
            lengths.insert(length);
        }
    }
    const std::size_t blocks = subject.blocksInFile();
    for (std::size_t block = 1; block <= blocks + 1; ++block) {
        if (!full && block > 3 && block + 2 <= blocks) {
            continue;
        }
        const std::size_t start = header + (block - 1) * subject.blockSize();
        for (const std::size_t delta : {0, 1, 2, 3, 5, 6, 7}) {
            lengths.insert(start + delta);
            lengths.insert(start - std::min(start, std::size_t(delta)));
        }
    }
    for (std::size_t i = 0; i < (full ? 256u : 16u) && size > 0; ++i) {
        lengths.insert(uniform(random, size));
    }
    std::erase_if(lengths, [&](std::size_t length) { return length >= size; });
    return lengths;
}

TEST_F(ParadoxBadInputCorpusTest, TableCutShortAnywhereReadsOrNamesTheFile) {
    forEachTable([](Subject& subject, std::mt19937& random) {
        for (const std::size_t length : cutLengths(subject, random)) {
            subject.tableCase(subject.pristine().substr(0, length),
                              "cut to " + std::to_string(length) + " bytes");
        }
    });
}

TEST_F(ParadoxBadInputCorpusTest, FlippedHeaderBitReadsOrNamesTheFile) {
    forEachTable([](Subject& subject, std::mt19937& random) {
        const std::size_t header = std::min(subject.headerSize(), subject.pristine().size());
        std::vector<std::size_t> bytes;
        if (fullSweep()) {
            for (std::size_t at = 0; at < std::min<std::size_t>(header, 0x100); ++at) {
                bytes.push_back(at);
            }
        }
        for (std::size_t i = 0; i < (fullSweep() ? 64u : 12u); ++i) {
            bytes.push_back(uniform(random, std::min<std::size_t>(header, 0x80)));
            bytes.push_back(uniform(random, header));
        }
        for (const std::size_t at : bytes) {
            const bool everyBit = fullSweep() && at < 0x100;
            for (unsigned bit = 0; bit < 8; ++bit) {
                if (everyBit || bit == at % 8) {
                    subject.tableCase(flipped(subject.pristine(), at, bit),
                                      "header " + bitName(at, bit));
                }
            }
        }
    });
}

TEST_F(ParadoxBadInputCorpusTest, FlippedBlockBitReadsOrNamesTheFile) {
    forEachTable([](Subject& subject, std::mt19937& random) {
        const std::size_t blocks = subject.blocksInFile();
        const std::size_t size = subject.pristine().size();
        const std::size_t header = subject.headerSize();
        if (blocks == 0) {
            return;
        }
        std::vector<std::pair<std::size_t, unsigned>> bits;  // byte offset, bit
        const std::size_t wholeHeaders = fullSweep() ? std::min<std::size_t>(blocks, 32) : 1;
        for (std::size_t block = 1; block <= wholeHeaders; ++block) {
            for (std::size_t at = 0; at < 6; ++at) {
                for (unsigned bit = 0; bit < 8; ++bit) {
                    bits.emplace_back(header + (block - 1) * subject.blockSize() + at, bit);
                }
            }
        }
        for (std::size_t i = 0; i < (fullSweep() ? 256u : 12u); ++i) {
            const std::size_t block = uniform(random, blocks);
            bits.emplace_back(header + block * subject.blockSize() + uniform(random, 6),
                              unsigned(uniform(random, 8)));
            bits.emplace_back(header + uniform(random, size - header),
                              unsigned(uniform(random, 8)));
        }
        for (const auto& [at, bit] : bits) {
            if (at < size) {
                subject.tableCase(flipped(subject.pristine(), at, bit),
                                  "block " + bitName(at, bit));
            }
        }
    });
}

TEST_F(ParadoxBadInputCorpusTest, DamagedIndexHeaderReadsOrNamesTheIndex) {
    forEachTable([](Subject& subject, std::mt19937& random) {
        for (const fs::path& index : subject.indexFiles()) {
            const std::string pristine = testsupport::readFileBytes(index);
            const std::size_t header = std::min<std::size_t>(pristine.size(), 0x78);
            for (std::size_t length = 0; length < header; length += fullSweep() ? 1 : 11) {
                subject.indexCase(index, pristine.substr(0, length),
                                  "cut to " + std::to_string(length) + " bytes");
            }
            for (std::size_t i = 0; i < (fullSweep() ? header * 8 : 16u); ++i) {
                const std::size_t at = fullSweep() ? i / 8 : uniform(random, header);
                const unsigned bit = fullSweep() ? unsigned(i % 8) : unsigned(uniform(random, 8));
                subject.indexCase(index, flipped(pristine, at, bit), "header " + bitName(at, bit));
            }
        }
    });
}

// A keyed table whose key-field count (header 0x23) lost a bit must not let the key fields past
// the new count be written as if they were not keys (that would break the .PX and the key
// order): mtdemo/PAYMENT.DB has 3 key fields, and with bit 0 of byte 0x23 flipped (3 -> 2) a
// post of "Method of Payment" was written. A .PX's field count (0x21) equals its table's key
// count and its record size is the key width plus 6, so the driver refuses such a table as
// damaged.
TEST_F(ParadoxBadInputCorpusTest, KeyFieldStaysRefusedWhenTheKeyCountLosesABit) {
    std::size_t tried = 0;
    for (const std::string& name : m_tables) {
        const std::string pristine = testsupport::readFileBytes(corpusDir() / name);
        const unsigned keys = word(pristine, 0x23);
        if (pristine[4] != 0 || keys < 2) {
            continue;  // not keyed, or a single key field
        }
        Subject subject(name, m_dir.path(), m_watchdog, m_tally);
        const fs::path dir = m_dir.path() / fs::path(name).parent_path();
        const fs::path table = dir / fs::path(name).filename();
        for (unsigned bit = 0; bit < 2; ++bit) {
            const unsigned damagedKeys = keys ^ (1u << bit);
            if (damagedKeys == 0 || damagedKeys >= keys) {
                continue;
            }
            const std::string damaged = flipped(pristine, 0x23, bit);
            writeBytes(table, damaged);
            const auto connection = paradox::makeDriver()->connect({{"PATH", dir.string()}}, "");
            std::unique_ptr<data::TableCursor> cursor;
            try {
                cursor = connection->openTable(table.stem().string());
            } catch (const data::EngineError& error) {
                ++tried;  // refused as damaged: nothing can be written
                EXPECT_NE(std::string(error.what()).find(".PX"), std::string::npos) << error.what();
                EXPECT_TRUE(testsupport::readFileBytes(table) == damaged) << name;
                writeBytes(table, damaged);
                continue;
            }
            for (std::size_t column = damagedKeys; column < keys; ++column) {
                if (!cursor->columns()[column].isText) {
                    continue;
                }
                ++tried;
                const std::string what = name + ", key count " + std::to_string(keys) + " -> " +
                                         std::to_string(damagedKeys) + ", key field " +
                                         cursor->columns()[column].name;
                cursor->edit();
                EXPECT_THROW(cursor->post({{column, std::string("Z")}}), data::EngineError)
                    << what << ": a key field was written";
                cursor->cancel();
                EXPECT_TRUE(testsupport::readFileBytes(table) == damaged) << what;
                writeBytes(table, damaged);
            }
        }
    }
    EXPECT_GT(tried, 0u);
}

}  // namespace
}  // namespace badinput
