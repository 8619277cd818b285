/*
 * Builds the registers that the reliability runs work on, and works out which rows a finished pass
 * must leave in them. A register comes either from the table maker with sample rows, or from a
 * corpus table whose bytes are patched in memory and written back. `prepareRegister` then dumps
 * the finished table and takes the rows before the pass, the columns, the expected rows and the
 * changed row numbers from that dump, so that they describe what is really on disk. `resetCopy`
 * gives each trial a new copy of that pristine directory, which must itself stay unchanged.
 */
#include "reliability/RegisterCopy.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

#include "normalisation/DocumentRules.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"
#include "tools/Dumper.h"
#include "tools/Header.h"
#include "tools/TableFile.h"
#include "tools/TableWriter.h"
#include "tools/sample/SampleRows.h"

namespace reliability {
namespace fs = std::filesystem;

namespace {

// The corpus table turned into a register: a Paradox 3 table whose header size (348 bytes) is
// not a multiple of the page, so records straddle page boundaries.
constexpr const char* kCorpusTable = "mtdemo/CUSTOMER.DB";
// The corpus names on the left, the register's on the right. The map serves twice:
// `plantDocuments` finds the CGC field through it by the old name, and `renameFields` writes the
// new names.
const std::map<std::string, std::string> kCorpusRenames{
    {"Customer #", "Cliente"}, {"Credit Card #", "CGC"}, {"X", "Tipo"}};

struct MakerKind {
    const char* name;
    bool keyed;
    int blockSizeKiB;
    std::uint32_t rows;
    std::size_t stepJournalBytes = 0;
};
// Enough rows for several blocks of the small sizes, and two blocks of 16 KiB. Blocks of 3 KiB
// and more cross page boundaries, and so do some of their records.
// clang-format off
constexpr MakerKind kMakerKinds[] = {
    {"keyed-b1", true, 1, 40},
    {"keyed-b2", true, 2, 80},
    {"keyed-b3", true, 3, 120},
    {"keyed-b4", true, 4, 150},
    {"keyed-b16", true, 16, 300},
    {"unkeyed-b1", false, 1, 40},
    {"unkeyed-b2", false, 2, 80},
    {"unkeyed-b4", false, 4, 150},
    {"unkeyed-b16", false, 16, 300},
    // Steps of some forty rows: a pass spans several steps, so that kills land after some steps
    // have committed and while a later one is under way.
    {"keyed-b1-steps", true, 1, 240, 4096},
    {"unkeyed-b2-steps", false, 2, 240, 4096},
};
// clang-format on

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error(file.string() + ": cannot read the file");
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may fail to reach the file until the flush, so the check comes after it. A
    // failed open or write has already set the stream's error state and is caught here too.
    if (!out.flush()) {
        throw std::runtime_error(file.string() + ": cannot write the file");
    }
}

std::size_t columnOf(const Row& names, const std::string& name, const fs::path& file) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        throw std::runtime_error(file.string() + ": no field \"" + name + "\"");
    }
    return static_cast<std::size_t>(it - names.begin());
}

// Sample rows as tab-separated lines; unkeyed registers get every tenth row twice in a row, so
// that rows with equal keys (and equal contents) are in the register too.
std::string sampleLines(std::uint32_t rows, std::uint32_t seed, bool duplicates) {
    std::ostringstream sample;
    tools::sample::writeSampleRows(sample, rows, seed);
    if (!duplicates) {
        return sample.str();
    }
    std::istringstream in(sample.str());
    std::string out;
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        out += line + "\n";
        if (i % 10 == 3) {
            out += line + "\n";
        }
    }
    return out;
}

void makeRegister(const MakerKind& kind, const fs::path& dir, std::uint32_t seed) {
    // Both field lists must hold Cliente, CGC and Tipo, which `prepareRegister` looks up by name.
    // Rows are doubled for unkeyed tables alone, as a Paradox key has to be unique.
    const std::string fields =
        kind.keyed ? tools::sample::kSampleRegisterFields : "Cliente:A4,CGC:A20,Tipo:A1,Nome:A40";
    tools::MakeOptions options;
    options.blockSizeKiB = kind.blockSizeKiB;
    std::istringstream rows(sampleLines(kind.rows, seed, !kind.keyed));
    tools::makeTable(dir, kRegisterTable, tools::parseFieldList(fields), options, rows);
}

// Copies the corpus table's family under the register's name.
void copyCorpusFamily(const fs::path& corpusDir, const fs::path& dir) {
    const fs::path source = corpusDir / kCorpusTable;
    if (!fs::exists(source)) {
        throw std::runtime_error(source.string() +
                                 ": corpus table not found (give the corpus with --corpus DIR)");
    }
    const std::string stem = text::asciiLower(source.stem().string());
    for (const auto& entry : fs::directory_iterator(source.parent_path())) {
        // A family is the files that share the table's name and differ in extension. The names are
        // compared in lower case because the corpus may mix cases, and each extension is kept as
        // it is.
        if (text::asciiLower(entry.path().stem().string()) == stem) {
            const fs::path to =
                dir / (std::string(kRegisterTable) + entry.path().extension().string());
            fs::copy_file(entry.path(), to);
            // The copy takes over the source's permissions, so a read-only corpus would give a
            // table that `writeBytes` could not open for writing.
            fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add);
        }
    }
}

// Renames fields in a Paradox 3 header, in place. Version 3 headers end with the field names
// (NUL-terminated, after the 79-byte table name), zero-padded to the header size, so shorter
// names fit without moving anything.
void renameFields(std::string& bytes, const fs::path& file) {
    const std::span<const unsigned char> view(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              bytes.size());
    const tools::Header header = tools::parseHeader(view, file.string());
    if (header.version > 4) {
        throw std::runtime_error(file.string() + ": only Paradox 3 headers are renamed");
    }
    // The names' start moves by six bytes per field. With three fields it is 88 + 6 + 4 + 12 + 79
    // = 189.
    const std::size_t n = header.fields.size();
    // After the fixed part: the field types, a pointer, the field name pointers, the table name.
    const std::size_t start = 0x58 + n * 2 + 4 + n * 4 + 79;
    std::size_t at = start;
    std::string names;
    for (const tools::FieldDescriptor& field : header.fields) {
        // The comparison includes the closing NUL, so a longer name that merely begins with the
        // expected one does not match. It proves the computed offset before any byte is changed.
        if (bytes.compare(at, field.rawName.size() + 1, field.rawName.c_str(),
                          field.rawName.size() + 1)) {
            throw std::runtime_error(file.string() + ": field names not where expected");
        }
        at += field.rawName.size() + 1;
        const auto rename = kCorpusRenames.find(field.rawName);
        names += (rename == kCorpusRenames.end() ? field.rawName : rename->second) + '\0';
    }
    // The fit is judged over all names together, as they are packed one after another. "Tipo" is
    // three characters longer than "X", but the three renames together shrink from 24 characters
    // to 14.
    if (names.size() > at - start || at > header.headerSize) {
        throw std::runtime_error(file.string() + ": the new field names do not fit");
    }
    bytes.replace(start, names.size(), names);
    // Clears what is left of the old names behind the new ones, ten bytes when all three fields
    // are renamed. Nothing after the names moves.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(start + names.size()),
              bytes.begin() + static_cast<std::ptrdiff_t>(at), '\0');
}

// Taxpayer numbers for the corpus rows: the sample register's values that are plain ASCII and
// fit the field (the Paradox 3 table has no code page of its own).
std::vector<std::string> asciiSampleDocuments(std::uint32_t seed, std::size_t width) {
    std::istringstream in(sampleLines(400, seed, false));
    std::vector<std::string> documents;
    std::string line;
    while (std::getline(in, line)) {
        // CGC is the second column of the sample rows.
        const std::string cgc = tools::splitRow(line).at(1);
        // An empty value passes this test as well, so blank documents can be planted too.
        if (cgc.size() <= width && std::all_of(cgc.begin(), cgc.end(), [](unsigned char c) {
                return c >= 32 && c < 127;
            })) {
            documents.push_back(cgc);
        }
    }
    return documents;
}

// Puts taxpayer numbers into the CGC field of every live record of the copy; the person types
// stay as the corpus has them ("X" or null).
void plantDocuments(std::string& bytes, const fs::path& file, std::uint32_t seed) {
    // The table is read from disk only to locate the records, while the changes go into `bytes`.
    // Both must still have the same content, so this runs before anything is written back.
    const tools::TableFile table(file);
    const tools::Header& header = table.header();
    std::size_t offset = 0;
    std::size_t width = 0;
    for (const tools::FieldDescriptor& field : header.fields) {
        if (kCorpusRenames.count(field.rawName) && kCorpusRenames.at(field.rawName) == "CGC") {
            width = static_cast<std::size_t>(field.recordBytes());
            break;
        }
        // The fields lie one after another in a record, so the widths of those before CGC add up
        // to its offset.
        offset += static_cast<std::size_t>(field.recordBytes());
    }
    const std::vector<std::string> documents = asciiSampleDocuments(seed, width);
    std::size_t next = 0;
    for (const tools::ChainBlock& block : table.chain()) {
        for (int i = 0; i < block.records; ++i) {
            const auto record = block.record(i, header.recordSize);
            // The record's distance from the start of the file's bytes, plus the field's offset: a
            // record at byte 2048 with CGC at 10 gives 2058.
            const std::size_t at =
                static_cast<std::size_t>(record.data() - table.bytes().data()) + offset;
            // Starts again from the first document when there are more records than documents.
            std::string value = documents.at(next++ % documents.size());
            // Padding to the full field width keeps the replacement the same length, so later
            // offsets stay valid, and leaves nothing of the old value behind.
            value.resize(width, '\0');
            bytes.replace(at, width, value);
        }
    }
}

void prepareCorpusRegister(const fs::path& corpusDir, const fs::path& dir, std::uint32_t seed) {
    copyCorpusFamily(corpusDir, dir);
    const fs::path db = dir / (std::string(kRegisterTable) + ".DB");
    std::string bytes = readBytes(db);
    // Planting must come before renaming, because it looks for the CGC field by its corpus name.
    plantDocuments(bytes, db, seed);
    renameFields(bytes, db);
    writeBytes(db, bytes);
}

}  // namespace

// Empty items are dropped, so "a,,b" gives two names. Unknown names pass here and are refused by
// `prepareRegister`.
std::vector<std::string> splitKindList(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) {
            items.push_back(item);
        }
    }
    return items;
}

std::vector<RegisterKind> allRegisterKinds() {
    std::vector<RegisterKind> kinds{
        {"corpus-customer", std::string(kCorpusTable) +
                                " turned into a register: Paradox 3, keyed, 2 KiB blocks, "
                                "348-byte header"}};
    for (const MakerKind& kind : kMakerKinds) {
        std::string description = std::string("Paradox 7, ") + (kind.keyed ? "keyed" : "unkeyed") +
                                  ", " + std::to_string(kind.blockSizeKiB) + " KiB blocks";
        if (kind.stepJournalBytes != 0) {
            description +=
                ", a step every " + std::to_string(kind.stepJournalBytes) + " bytes of journal";
        }
        kinds.push_back({kind.name, description, kind.stepJournalBytes});
    }
    return kinds;
}

fs::path PreparedRegister::dbFile(const fs::path& dir) const {
    return dir / (std::string(kRegisterTable) + ".DB");
}

// Refuses an unknown kind before touching the disk. The parent of `dir` must exist, and `dir`
// should be new or empty.
PreparedRegister prepareRegister(const std::string& kindName, const fs::path& dir,
                                 const fs::path& corpusDir, std::uint32_t seed) {
    PreparedRegister reg;
    const auto kinds = allRegisterKinds();
    const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                   [&](const RegisterKind& k) { return k.name == kindName; });
    if (kind == kinds.end()) {
        throw std::runtime_error("unknown table kind \"" + kindName + "\"");
    }
    reg.kind = *kind;
    reg.pristineDir = dir;
    fs::create_directory(dir);
    if (kindName == "corpus-customer") {
        prepareCorpusRegister(corpusDir, dir, seed);
    } else {
        for (const MakerKind& maker : kMakerKinds) {
            if (kindName == maker.name) {
                makeRegister(maker, dir, seed);
            }
        }
    }

    const fs::path db = reg.dbFile(dir);
    std::vector<Row> rows = dumpRows(db);
    // The dump's first row holds the field names. It is taken off so that row numbers in `before`
    // start at the first record.
    reg.fieldNames = rows.front();
    rows.erase(rows.begin());
    reg.before = std::move(rows);
    reg.keyColumn = columnOf(reg.fieldNames, "Cliente", db);
    reg.cgcColumn = columnOf(reg.fieldNames, "CGC", db);
    reg.tipoColumn = columnOf(reg.fieldNames, "Tipo", db);
    reg.after = expectedAfterPass(reg.before, reg.cgcColumn, reg.tipoColumn);
    // `after` is a changed copy of `before` with the same length and order, so one index means the
    // same record in both.
    for (std::size_t i = 0; i < reg.before.size(); ++i) {
        if (reg.before[i] != reg.after[i]) {
            reg.changedRows.push_back(i);
        }
    }
    reg.blocks = static_cast<int>(tools::TableFile(db).chain().size());
    return reg;
}

// Deletes `trialDir` with all it holds, so it must not be the pristine directory or one above it.
void resetCopy(const PreparedRegister& reg, const fs::path& trialDir) {
    fs::remove_all(trialDir);
    fs::create_directory(trialDir);
    for (const auto& entry : fs::directory_iterator(reg.pristineDir)) {
        fs::copy_file(entry.path(), trialDir / entry.path().filename());
    }
}

std::vector<Row> dumpRows(const fs::path& dbFile) {
    std::ostringstream out;
    tools::dumpTable(dbFile, out);
    std::istringstream in(out.str());
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        rows.push_back(tools::splitRow(line));
    }
    if (rows.empty()) {
        throw tools::FormatError(dbFile.string() + ": the dump printed no field names");
    }
    return rows;
}

std::vector<Row> expectedAfterPass(const std::vector<Row>& before, std::size_t cgcColumn,
                                   std::size_t tipoColumn) {
    std::vector<Row> after = before;
    for (Row& row : after) {
        // The dump is UTF-8 while the normaliser gets code page 1252 bytes, hence the conversion
        // here and the way back below.
        const auto stored = text::utf8ToCp1252(row.at(cgcColumn));
        if (!stored) {
            throw std::runtime_error("a CGC value the program cannot hold: " + row.at(cgcColumn));
        }
        const normalisation::DocumentoNormalizado documento =
            normalisation::normalizarDocumento(*stored);
        // A value not recognised as a document leaves the whole row as it was, Tipo included.
        if (documento.kind == normalisation::DocumentKind::None) {
            continue;
        }
        row.at(cgcColumn) = text::cp1252ToUtf8(documento.written);
        // Only an empty person type is filled in; one already there, such as the corpus's "X",
        // stays.
        if (row.at(tipoColumn).empty()) {
            row.at(tipoColumn) = std::string(1, normalisation::personTypeLetter(documento.kind));
        }
    }
    return after;
}

}  // namespace reliability
