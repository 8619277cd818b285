/*
 * Checks a table from its block chain outward and gathers what it finds in a CheckReport.
 * checkTable walks the chain once and hands the same list of blocks to the key order check, the
 * .PX tree check and the secondary index checks. checkTree serves both .PX and .Y files: TreeWalk
 * descends depth first and matches the leaf entries one by one with the chain of the indexed file.
 * Most checks add text to the fault list and go on, and a list that has grown tells some later
 * steps not to run on damaged structures. FormatError is turned into a fault.
 */
#include "tools/Checker.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <regex>
#include <set>

#include "platform/text/AsciiCase.h"
#include "tools/Bytes.h"
#include "tools/TableFile.h"

namespace tools {

namespace {

// Reports at most kMaxFaults faults of one kind and then how many more there were.
class FaultList {
  public:
    static constexpr int kMaxFaults = 10;

    // Keeps a reference to `out`, so that vector must outlive the list.
    FaultList(std::vector<std::string>& out, std::string prefix)
        : m_out(out), m_prefix(std::move(prefix)) {}
    // The total is known only at the end, so the closing line is written on destruction: 13 faults
    // give 10 lines and "... and 3 more". The list must therefore go out of scope before the fault
    // vector is complete.
    ~FaultList() {
        if (m_count > kMaxFaults) {
            m_out.push_back(m_prefix + "... and " + std::to_string(m_count - kMaxFaults) +
                            " more faults of this kind");
        }
    }
    // A copy would write the closing line a second time.
    FaultList(const FaultList&) = delete;
    FaultList& operator=(const FaultList&) = delete;

    // Counts faults past the limit too, so count() gives the number found, not the number printed.
    void add(const std::string& text) {
        if (++m_count <= kMaxFaults) {
            m_out.push_back(m_prefix + text);
        }
    }
    int count() const { return m_count; }

  private:
    std::vector<std::string>& m_out;
    std::string m_prefix;
    int m_count = 0;
};

// Record indexes start at 0 in the code and at 1 in messages: index 0 prints as "record 1".
std::string place(const ChainBlock& b, int record) {
    return "block " + std::to_string(b.number) + ", record " + std::to_string(record + 1);
}

void checkKeyOrder(const TableFile& table, const std::vector<ChainBlock>& chain, int keyBytes,
                   std::vector<std::string>& faults) {
    FaultList list(faults, table.path().string() + ": ");
    const int size = table.header().recordSize;
    // Kept across blocks, so the first key of a block is compared with the last key before it,
    // even when empty blocks lie between. It points into the record bytes, which must stay valid
    // during the loop.
    const unsigned char* previous = nullptr;
    for (const auto& b : chain) {
        for (int i = 0; i < b.records; ++i) {
            const unsigned char* key = b.record(i, size).data();
            if (previous != nullptr) {
                // A plain byte comparison gives value order because stored values use an
                // order-preserving encoding. A short -1 is stored as 7F FF and 1 as 80 01, so -1
                // sorts first.
                const int c = std::memcmp(previous, key, keyBytes);
                if (c > 0) {
                    list.add(place(b, i) + ": key is lower than the key before it");
                } else if (c == 0) {
                    list.add(place(b, i) + ": key equals the key before it");
                }
            }
            // Moves on after a fault as well, so one misplaced key does not make its successors
            // look wrong: in 5, 9, 6, 7 only the 6 is reported.
            previous = key;
        }
    }
}

// Fields match by type and size, not by name. A range that runs past either list counts as a
// mismatch, so callers need not check the bounds first.
bool sameFields(const std::vector<FieldDescriptor>& a, std::size_t aFrom,
                const std::vector<FieldDescriptor>& b, std::size_t bFrom, std::size_t n) {
    if (aFrom + n > a.size() || bFrom + n > b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[aFrom + i].typeCode != b[bFrom + i].typeCode ||
            a[aFrom + i].sizeByte != b[bFrom + i].sizeByte) {
            return false;
        }
    }
    return true;
}

// Walks a .PX/.Y tree from its root over the chain of the file it indexes, naming each fault in
// `faults`: every block reached once and holding entries; the leaf entries, in order, the
// blocks of the chain, each with the block's first key and record count; every higher entry the
// first key and the summed count of its subtree.
class TreeWalk {
  public:
    // Holds references only: both files, the chain and the fault list must outlive the walk.
    TreeWalk(const TableFile& tree, const TableFile& indexed,
             const std::vector<ChainBlock>& indexedChain, FaultList& faults)
        : m_tree(tree),
          m_header(tree.header()),
          m_indexed(indexed),
          m_indexedChain(indexedChain),
          m_faults(faults),
          m_keyBytes(m_header.recordSize - kTreeEntryTailSize),
          m_indexedRecordSize(indexed.header().recordSize) {}

    // Walks the whole tree; then, when nothing else was wrong, that the leaves list the whole
    // chain and that the tree reaches every block in use.
    void walkFromRoot() {
        // The level must be at least 1 here, since level 1 is where the descent turns to the
        // chain; checkTree returns earlier for a tree without levels.
        walk(m_header.rootBlock, m_header.indexLevels);
        // After another fault the totals would often differ as a mere consequence, so both are
        // compared only while the list is empty. If this one fails, the next is skipped too.
        if (m_leafBlocks != m_indexedChain.size() && m_faults.count() == 0) {
            m_faults.add("the leaves list " + std::to_string(m_leafBlocks) +
                         " blocks, the chain of " + m_indexed.name() + " has " +
                         std::to_string(m_indexedChain.size()));
        }
        if (m_visited.size() != m_header.blocksInUse && m_faults.count() == 0) {
            m_faults.add("the tree reaches " + std::to_string(m_visited.size()) + " blocks, " +
                         std::to_string(m_header.blocksInUse) + " are in use");
        }
    }

  private:
    // What the entry above a subtree (or a leaf block) must hold: its first key (none for an
    // empty block) and its number of records.
    struct Summary {
        std::vector<unsigned char> firstKey;
        std::uint32_t count = 0;
    };

    // The summary of the subtree of block `n` at `level` (1: the leaves), as its entries give
    // it; none when no entry of it could be checked.
    std::optional<Summary> walk(std::uint16_t n, int level) {
        const std::string at =
            "block " + std::to_string(n) + " (level " + std::to_string(level) + "): ";
        const auto entries = entriesOf(n, at);
        const auto entrySize = static_cast<std::size_t>(m_header.recordSize);
        std::optional<Summary> summary;
        for (std::size_t i = 0; i < entries.size() / entrySize; ++i) {
            const auto e = entries.subspan(i * entrySize, entrySize);
            // An entry is the key, then the child block number, then the record count, both as
            // record shorts. A count of 5 is stored as 80 05.
            const std::uint16_t child = readRecordShort(e, m_keyBytes);
            const std::uint16_t count = readRecordShort(e, m_keyBytes + 2);
            const std::string entry = at + "entry " + std::to_string(i + 1) + ": ";
            // Entries are taken left to right and each subtree is finished before the next, so
            // leaf entries come up in the order of the indexed chain. nextLeafBlock depends on
            // that.
            const std::optional<Summary> below =
                level == 1 ? nextLeafBlock(child, entry) : walk(child, level - 1);
            if (!below) {
                continue;
            }
            checkEntry(e, child, count, level, *below, entry);
            // The summary takes the key and counts from this block's own entries, not from what
            // lies below them. A wrong entry is thus reported where it stands, and the level above
            // is judged against what this block says. Leaf entries with counts 5 and 7 require 12
            // in the entry above.
            if (!summary) {
                summary = Summary{{e.begin(), e.begin() + m_keyBytes}, 0};
            }
            summary->count += count;
        }
        return summary;
    }

    // The bytes of block `n`'s entries; none, the fault named, when the block is out of range,
    // reached twice, beyond the end of the file, or holds no valid entries.
    std::span<const unsigned char> entriesOf(std::uint16_t n, const std::string& at) {
        // The range is tested first, so an invalid number never enters m_visited. The failed
        // insert catches a block with two parents and also a loop in the tree, which ends the
        // descent there.
        if (n == 0 || n > m_header.fileBlocks || !m_visited.insert(n).second) {
            m_faults.add(at + "out of range or reached twice");
            return {};
        }
        const auto bytes = m_tree.block(n);
        if (bytes.size() < kBlockHeaderSize) {
            m_faults.add(at + "lies beyond the end of the file");
            return {};
        }
        // The offset is that of the last record, not the end of the data, and is signed so that a
        // negative value can mean an empty block. With 10-byte entries, offset 20 gives 20 / 10 +
        // 1 = 3 entries, or 30 bytes.
        const auto lastOffset = static_cast<std::int16_t>(readWord(bytes, 4));
        const int entries = lastOffset < 0 ? 0 : lastOffset / m_header.recordSize + 1;
        const std::size_t entryBytes = static_cast<std::size_t>(entries) * m_header.recordSize;
        // An empty block is valid in a table's chain but not in a tree. The offset must also fall
        // on an entry boundary, and the entries must fit in the bytes present, before the subspan
        // below is taken.
        if (entries == 0 || lastOffset % m_header.recordSize != 0 ||
            kBlockHeaderSize + entryBytes > bytes.size()) {
            m_faults.add(at + "holds no entries or an invalid last record offset");
            return {};
        }
        return bytes.subspan(kBlockHeaderSize, entryBytes);
    }

    // The block of the indexed chain that a leaf entry pointing to `child` stands for: the
    // chain's next one; none when the chain has no more.
    std::optional<Summary> nextLeafBlock(std::uint16_t child, const std::string& entry) {
        if (m_leafBlocks >= m_indexedChain.size()) {
            m_faults.add(entry + "more leaf entries than blocks in " + m_indexed.name());
            return std::nullopt;
        }
        // The position advances even when the block number turns out wrong, so later entries are
        // still compared with their own places in the chain. The summary describes the chain's
        // block, not the one the entry names.
        const ChainBlock& b = m_indexedChain[m_leafBlocks++];
        if (child != b.number) {
            m_faults.add(entry + "points to block " + std::to_string(child) +
                         ", the chain has block " + std::to_string(b.number) + " here");
        }
        Summary block;
        block.count = static_cast<std::uint32_t>(b.records);
        // An empty block has no first key. Its key stays empty, and checkEntry then compares only
        // the count.
        if (b.records > 0) {
            const auto k = b.record(0, m_indexedRecordSize).first(m_keyBytes);
            block.firstKey.assign(k.begin(), k.end());
        }
        return block;
    }

    // An entry's count and key against what lies below it.
    void checkEntry(std::span<const unsigned char> e, std::uint16_t child, std::uint16_t count,
                    int level, const Summary& below, const std::string& entry) {
        if (count != below.count) {
            m_faults.add(entry + "count " + std::to_string(count) + ", the " +
                         (level == 1 ? "block holds " : "subtree holds ") +
                         std::to_string(below.count));
        }
        // The equal call reads as many bytes as the key below has, which is the key part at the
        // start of the entry.
        if (!below.firstKey.empty() &&
            !std::equal(below.firstKey.begin(), below.firstKey.end(), e.begin())) {
            m_faults.add(entry + "key differs from the first key of " +
                         (level == 1 ? "block " + std::to_string(child) : "its subtree"));
        }
    }

    const TableFile& m_tree;
    const Header& m_header;
    const TableFile& m_indexed;
    const std::vector<ChainBlock>& m_indexedChain;
    FaultList& m_faults;
    // Must stay declared after m_header, since members are initialised in declaration order and
    // this one reads the record size through it.
    const int m_keyBytes;
    const int m_indexedRecordSize;
    std::size_t m_leafBlocks = 0;  // the chain's blocks the leaves have listed so far
    // Tree blocks entered so far; its size is compared with the blocks in use at the end.
    std::set<std::uint16_t> m_visited;
};

// Checks a .PX/.Y tree over the chain of the file it indexes (a table or an X file, whose
// leading keyFields fields are the key). Returns the number of levels found.
int checkTree(const TableFile& tree, const TableFile& indexed, std::size_t keyFields,
              const std::vector<ChainBlock>& indexedChain, std::vector<std::string>& faults) {
    const Header& th = tree.header();
    const std::string treeName = tree.path().string() + ": ";
    if (!th.isTree()) {
        faults.push_back(treeName + "not an index tree (file type " + std::to_string(th.fileType) +
                         ")");
        return 0;
    }
    // The tree's fields must be exactly the key fields. This also lets TreeWalk take the key from
    // the start of an indexed record.
    if (th.fields.size() != keyFields ||
        !sameFields(th.fields, 0, indexed.header().fields, 0, keyFields)) {
        faults.push_back(treeName + "its key fields differ from the leading fields of " +
                         indexed.name());
        return 0;
    }
    // walkChain reports through the vector, so growth in its size is how a broken chain is
    // noticed. Faults found earlier in other files do not count.
    const std::size_t before = faults.size();
    tree.walkChain(faults);
    if (faults.size() != before) {
        return 0;  // the tree is not walked over a broken chain
    }
    if (th.indexLevels == 0) {
        // An emptied keyed table keeps its first block with no record and an empty tree.
        const bool holdsRecords =
            std::any_of(indexedChain.begin(), indexedChain.end(),
                        [](const ChainBlock& block) { return block.records > 0; });
        if (holdsRecords) {
            faults.push_back(treeName + "the tree has no levels but " + indexed.name() +
                             " holds records");
        }
        return 0;
    }

    // One list serves the whole walk, so the limit of printed faults applies to the tree and not
    // to each block.
    FaultList list(faults, treeName);
    TreeWalk(tree, indexed, indexedChain, list).walkFromRoot();
    return th.indexLevels;
}

// Gives where each field starts in a record: fields of 20, 4 and 8 bytes yield 0, 20 and 24.
std::vector<std::size_t> fieldOffsets(const Header& h) {
    std::vector<std::size_t> offsets;
    std::size_t at = 0;
    for (const auto& f : h.fields) {
        offsets.push_back(at);
        at += f.recordBytes();
    }
    return offsets;
}

// Changes only the bytes of alpha fields. In a numeric field a byte such as 0x61 is part of the
// value, and folding it would make different keys equal. The string must hold all `count` fields
// in record form.
std::string upperAlpha(std::string s, const std::vector<FieldDescriptor>& fields,
                       std::size_t count) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].type == 'A') {
            for (std::size_t k = at; k < at + fields[i].sizeByte; ++k) {
                s[k] = text::asciiUpper(s[k]);
            }
        }
        at += fields[i].recordBytes();
    }
    return s;
}

// Compares the rows of a maintained secondary index with the table's rows.
void checkIndexRows(const TableFile& table, const std::vector<ChainBlock>& tableChain,
                    const TableFile& x, const std::vector<ChainBlock>& xChain,
                    SecondaryIndexReport& report, CheckReport& out) {
    const Header& th = table.header();
    const Header& xh = x.header();
    const std::string xName = x.path().string() + ": ";
    const std::size_t pk = th.numKeyFields;
    // Tested before the subtraction below, which is unsigned and would wrap around. An index key
    // needs at least one field in front of the primary key.
    if (xh.numKeyFields <= pk || xh.fieldNumbers.size() < xh.numKeyFields - pk) {
        out.faults.push_back(
            xName + "its key does not hold the table's primary key after the indexed fields");
        return;
    }
    // The index key is k indexed fields followed by the primary key: with 3 key fields and a
    // primary key of 1, k is 2.
    const std::size_t k = xh.numKeyFields - pk;
    std::vector<std::size_t> sources;
    for (std::size_t i = 0; i < k; ++i) {
        // Field numbers start at 1, so 0 is invalid and number - 1 is the position in the table's
        // field list.
        const std::size_t number = xh.fieldNumbers[i];
        if (number == 0 || number > th.fields.size() ||
            !sameFields(xh.fields, i, th.fields, number - 1, 1)) {
            out.faults.push_back(xName + "indexed field " + std::to_string(i + 1) +
                                 " does not match a field of the table");
            return;
        }
        sources.push_back(number - 1);
        report.fields.push_back(th.fields[number - 1].rawName);
    }
    if (!sameFields(xh.fields, k, th.fields, 0, pk)) {
        out.faults.push_back(xName + "its primary key part differs from the table's key fields");
        return;
    }
    // The sources now follow the order of the index key. An index on field 4 of a table with a
    // two-field primary key gives 3, 0, 1.
    for (std::size_t i = 0; i < pk; ++i) {
        sources.push_back(i);
    }

    const auto offsets = fieldOffsets(th);
    std::vector<std::string> tableRows;
    for (const auto& b : tableChain) {
        for (int i = 0; i < b.records; ++i) {
            const auto r = b.record(i, th.recordSize);
            // Builds the key this table row should have in the index by joining the raw field
            // bytes, with no decoding. The field checks above make the parts line up with the
            // index record.
            std::string row;
            for (const auto s : sources) {
                row.append(reinterpret_cast<const char*>(r.data() + offsets[s]),
                           th.fields[s].recordBytes());
            }
            tableRows.push_back(std::move(row));
        }
    }
    const int keyBytes = xh.keyBytes();
    std::vector<std::string> indexRows;
    for (const auto& b : xChain) {
        for (int i = 0; i < b.records; ++i) {
            const auto r = b.record(i, xh.recordSize);
            // Only the key is kept; bytes after it in the index record take no part in the
            // comparison.
            indexRows.emplace_back(reinterpret_cast<const char*>(r.data()), keyBytes);
        }
    }
    // Sorting removes the order of both files, so this compares which rows exist and not how they
    // are arranged.
    std::sort(tableRows.begin(), tableRows.end());
    std::sort(indexRows.begin(), indexRows.end());
    if (tableRows == indexRows) {
        return;
    }
    // An exact match has failed, so both sides are folded to upper case and compared again. They
    // must be sorted anew, because folding can change the order: "B", "a" becomes "B", "A".
    for (auto* rows : {&tableRows, &indexRows}) {
        for (auto& r : *rows) {
            r = upperAlpha(std::move(r), xh.fields, xh.numKeyFields);
        }
        std::sort(rows->begin(), rows->end());
    }
    if (tableRows == indexRows) {
        out.notes.push_back(xName + "holds its alpha keys in upper case (case-insensitive index)");
        return;
    }
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    // Both inputs must be sorted for this. Repeated rows count separately: a row held twice by one
    // side and once by the other leaves one difference.
    std::set_difference(tableRows.begin(), tableRows.end(), indexRows.begin(), indexRows.end(),
                        std::back_inserter(missing));
    std::set_difference(indexRows.begin(), indexRows.end(), tableRows.begin(), tableRows.end(),
                        std::back_inserter(extra));
    out.faults.push_back(xName + std::to_string(missing.size()) +
                         " table rows are missing from the index and " +
                         std::to_string(extra.size()) + " index rows have no table row");
}

void checkSecondaryIndex(const TableFile& table, const std::vector<ChainBlock>& tableChain,
                         const std::filesystem::path& xPath, CheckReport& out) {
    SecondaryIndexReport report;
    // Drops the dot. The paths come from secondaryIndexFiles, whose pattern ensures that there is
    // an extension.
    const std::string ext = xPath.extension().string().substr(1);
    report.extension = text::asciiUpper(ext);
    try {
        const TableFile x(xPath);
        const Header& xh = x.header();
        if (!xh.isSecondaryIndex()) {
            out.faults.push_back(xPath.string() + ": not a secondary index (file type " +
                                 std::to_string(xh.fileType) + ")");
            return;
        }
        report.maintained = xh.isMaintainedIndex();
        // Rows and tree are compared only if this index's own chain adds no fault; a chain cut
        // short would make rows seem missing.
        const std::size_t before = out.faults.size();
        const auto xChain = x.walkChain(out.faults);
        if (!report.maintained) {
            for (const auto& f : xh.fields) {
                // In a non-maintained index the listed fields end where this one begins.
                if (f.rawName == "Tup No") {
                    break;
                }
                report.fields.push_back(f.rawName);
            }
        } else if (out.faults.size() == before) {
            checkIndexRows(table, tableChain, x, xChain, report, out);
            // Only the first letter changes, and its case is kept: "X06" gives "Y06" and "xg0"
            // gives "yg0".
            const std::string yExt = std::string(1, ext[0] == 'x' ? 'y' : 'Y') + ext.substr(1);
            const auto yPath = findFamilyFile(table.path(), yExt);
            if (yPath.empty()) {
                out.faults.push_back(xPath.string() + ": its tree file ." + yExt + " is missing");
            } else {
                // The tree is checked even when the rows differed, as it is compared with the
                // index file's own chain and not with the table.
                checkTree(TableFile(yPath), x, xh.numKeyFields, xChain, out.faults);
            }
        }
    } catch (const FormatError& e) {
        out.faults.push_back(e.what());
    }
    // Reached after a FormatError too, so the index is listed with whatever was learned before it.
    // A file that is no secondary index returned earlier and is not listed.
    out.secondaryIndexes.push_back(report);
}

std::vector<std::filesystem::path> secondaryIndexFiles(const std::filesystem::path& dbFile) {
    // The whole extension must match, in either case: .X06 and .XG0 do, .XG10 does not. The .X
    // form takes two hexadecimal digits.
    static const std::regex kPattern("\\.(x[0-9a-f][0-9a-f]|xg[0-9a-z])", std::regex::icase);
    std::vector<std::filesystem::path> files;
    // A bare file name has an empty parent path, which cannot be iterated, so the current
    // directory stands in for it.
    const auto dir = dbFile.has_parent_path() ? dbFile.parent_path() : std::filesystem::path(".");
    std::string stem = dbFile.stem().string();
    std::error_code ec;
    // With the error code passed, a directory that cannot be opened gives no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const auto& p = entry.path();
        std::string s = p.stem().string();
        if (text::equalsIgnoringAsciiCase(s, stem) &&
            std::regex_match(p.extension().string(), kPattern)) {
            files.push_back(p);
        }
    }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

CheckReport checkTable(const std::filesystem::path& dbFile) {
    CheckReport report;
    try {
        const TableFile table(dbFile);
        const Header& h = table.header();
        const std::string name = dbFile.string() + ": ";
        if (!h.isTable()) {
            report.faults.push_back(name + "not a table (file type " + std::to_string(h.fileType) +
                                    ")");
            return report;
        }
        if (h.encrypted) {
            report.faults.push_back(name + "the table is encrypted and cannot be checked");
            return report;
        }
        const bool keyed = h.fileType == kKeyedTable;
        // A mismatch is reported but does not stop the check. From here on, the file type decides
        // whether the table is treated as keyed.
        if (keyed != (h.numKeyFields > 0)) {
            report.faults.push_back(name + "file type " + std::to_string(h.fileType) + " with " +
                                    std::to_string(h.numKeyFields) + " key fields");
        }
        // The later checks run over the blocks returned here even if faults were added, so one
        // break in the chain can lead to further faults below.
        const auto chain = table.walkChain(report.faults);
        report.chainBlocks = static_cast<int>(chain.size());
        for (const auto& b : chain) {
            report.records += static_cast<std::uint32_t>(b.records);
        }
        if (keyed) {
            checkKeyOrder(table, chain, h.keyBytes(), report.faults);
            const auto pxPath = findFamilyFile(dbFile, "PX");
            if (pxPath.empty()) {
                report.notes.push_back(name +
                                       "keyed, but there is no primary index file (.PX) beside it");
            } else {
                // Caught here and not by the outer handler, so an unreadable .PX still leaves the
                // secondary indexes to be checked.
                try {
                    report.primaryIndexLevels =
                        checkTree(TableFile(pxPath), table, h.numKeyFields, chain, report.faults);
                } catch (const FormatError& e) {
                    report.faults.push_back(e.what());
                }
            }
        }
        for (const auto& x : secondaryIndexFiles(dbFile)) {
            checkSecondaryIndex(table, chain, x, report);
        }
    } catch (const FormatError& e) {
        report.faults.push_back(e.what());
    }
    return report;
}

}  // namespace tools
