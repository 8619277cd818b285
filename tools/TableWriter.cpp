/*
 * Creates a table's .DB file together with its primary index (.PX) and its secondary index pairs
 * (.X and .Y). Text rows are encoded into fixed-size records; those of an unkeyed table go
 * straight to the block writer, while those of a keyed table are held in memory and sorted by key
 * first. The block writer remembers each block's first key and record count, and the index trees
 * are built from these once its last block is flushed. Headers of table-shaped files are written
 * last, over reserved space, because they hold counts known only then. Every file grows under a
 * temporary name, and the renames come after all files are complete.
 */
#include "tools/TableWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <set>

#include "platform/text/AsciiCase.h"
#include "tools/Bytes.h"
#include "tools/FieldCodec.h"

namespace tools {

namespace {

// Block numbers in index entries are stored as record shorts, whose largest value is 32767;
// a subtree's record count in a higher-level entry too.
constexpr std::uint32_t kMaxIndexShort = 32767;
// Block numbers and links in a file are 16-bit words, and 0 is taken to mean "none".
constexpr std::uint32_t kMaxBlocks = 65535;

// Splits a type such as "A40" into its letter and the rest. Only alpha takes a size; the other
// types get theirs from fixedFieldSize, so "S4" is refused.
FieldDescriptor parseType(std::string_view name, std::string_view type) {
    FieldDescriptor f;
    f.rawName = std::string(name);
    if (type.empty()) {
        throw MakeError("field \"" + f.rawName + "\" has no type");
    }
    f.type = type[0];
    f.typeCode = fieldTypeCode(f.type);
    const std::string_view size = type.substr(1);
    if (f.type == 'A') {
        int n = 0;
        for (char c : size) {
            // 1000 marks a bad size and sticks: a character that is not a digit sets it, and no
            // later digit can bring n back below it. "A12x3" goes 1, 12, 1000, 1000 and fails the
            // range test. The n < 1000 guard also keeps a long run of digits from overflowing.
            n = std::isdigit(static_cast<unsigned char>(c)) && n < 1000 ? n * 10 + (c - '0') : 1000;
        }
        if (size.empty() || n < 1 || n > 255) {
            throw MakeError("field \"" + f.rawName + "\": alpha size must be 1 to 255, got '" +
                            std::string(type) + "'");
        }
        f.sizeByte = static_cast<std::uint8_t>(n);
        return f;
    }
    if (f.typeCode == 0 || !canEncode(f.type) || !size.empty()) {
        throw MakeError("field \"" + f.rawName + "\": unknown or unsupported type '" +
                        std::string(type) + "' (A1..A255, S, I, +, N, $, L, D, T)");
    }
    f.sizeByte = static_cast<std::uint8_t>(fixedFieldSize(f.type));
    return f;
}

// Writes records one after another into full blocks chained in order. A full block is written
// only when the next record arrives, so its next link is known.
class BlockWriter {
  public:
    // The block must have room for at least one record. The division rounds down, so records never
    // span blocks and the bytes left over at the end stay zero. The stream is written sequentially
    // and must already stand just past the reserved header.
    BlockWriter(std::ofstream& out, std::uint32_t blockSize, int recordSize, int keyBytes)
        : m_out(out),
          m_block(blockSize, 0),
          m_recordSize(recordSize),
          m_keyBytes(keyBytes),
          m_perBlock(static_cast<int>((blockSize - kBlockHeaderSize) / recordSize)) {}

    // Copies the record at once, so the caller may reuse its buffer after the call.
    void add(const unsigned char* record) {
        if (m_count == m_perBlock) {
            // Another record has arrived, so a next block is certain to exist and its number can
            // go into this one's link.
            flush(m_number + 1);
        }
        if (m_count == 0) {
            // The counter is 32 bits wide so that block 65536 is noticed here instead of wrapping
            // to 0.
            if (++m_number > kMaxBlocks) {
                throw MakeError(
                    "the table needs more than 65535 blocks; use a bigger --block-size");
            }
            // Key fields lead the record, so its first m_keyBytes bytes are the key. For an
            // unkeyed table that is 0 bytes and nothing is stored.
            m_firstKeys.insert(m_firstKeys.end(), record, record + m_keyBytes);
        }
        std::memcpy(
            m_block.data() + kBlockHeaderSize + static_cast<std::size_t>(m_count) * m_recordSize,
            record, m_recordSize);
        ++m_count;
    }

    // Has to be called after the last add(): it writes the pending block, full or not, with next
    // link 0. Without any records it writes nothing, so an empty table has zero blocks.
    void finish() {
        if (m_count > 0) {
            flush(0);
        }
    }

    // The cast loses nothing, since add() stops at 65535.
    std::uint16_t blocks() const { return static_cast<std::uint16_t>(m_number); }
    int perBlock() const { return m_perBlock; }
    // Runs parallel to counts(): for block i + 1 the key starts at i × keyBytes here and the
    // record count is counts()[i]. Both match up only after finish(), because a count is added
    // when its block is flushed.
    const std::vector<unsigned char>& firstKeys() const { return m_firstKeys; }
    const std::vector<std::uint32_t>& counts() const { return m_counts; }

  private:
    // Writes the block's three header words: next link, previous link (0 for the first block) and
    // the offset of the last record. Three 65-byte records give an offset of 130.
    void flush(std::uint32_t next) {
        writeWord(m_block, 0, next);
        writeWord(m_block, 2, m_number - 1);
        writeWord(m_block, 4, static_cast<std::uint16_t>((m_count - 1) * m_recordSize));
        // The buffer is reused, so a partly filled last block would otherwise still carry records
        // of the block before it.
        std::fill(m_block.begin() + kBlockHeaderSize +
                      static_cast<std::ptrdiff_t>(m_count) * m_recordSize,
                  m_block.end(), 0);
        m_out.write(reinterpret_cast<const char*>(m_block.data()),
                    static_cast<std::streamsize>(m_block.size()));
        m_counts.push_back(static_cast<std::uint32_t>(m_count));
        m_count = 0;
    }

    std::ofstream& m_out;
    std::vector<unsigned char> m_block;
    int m_recordSize;
    int m_keyBytes;
    int m_perBlock;
    int m_count = 0;
    // Number of the block being filled, from 1; 0 until the first record arrives.
    std::uint32_t m_number = 0;
    std::vector<unsigned char> m_firstKeys;
    std::vector<std::uint32_t> m_counts;
};

// A file written under a temporary name and renamed into place by commit(); removed otherwise.
class PendingFile {
  public:
    // If the open fails the constructor throws and the destructor does not run. A leftover
    // temporary file of the same name is truncated and reused.
    explicit PendingFile(std::filesystem::path target)
        : m_target(std::move(target)), m_temp(m_target.string() + ".making") {
        m_out.open(m_temp, std::ios::binary | std::ios::trunc);
        if (!m_out) {
            throw MakeError(m_temp.string() + ": cannot create the file");
        }
    }
    ~PendingFile() {
        if (!m_committed) {
            // Closed before removal because some platforms refuse to delete an open file. The
            // error_code overload keeps the destructor from throwing while another exception is
            // unwinding.
            m_out.close();
            std::error_code ec;
            std::filesystem::remove(m_temp, ec);
        }
    }
    // A copy would remove or rename the same temporary file twice. This also rules out moves,
    // which is why lists of these files hold unique_ptr.
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::ofstream& out() { return m_out; }
    // Stream writes elsewhere are not checked one by one. Their failure state persists, and
    // closing flushes what is still buffered, so a full disk shows up here at the latest.
    void close() {
        m_out.close();
        if (!m_out) {
            throw MakeError(m_temp.string() + ": write error");
        }
    }
    // Call close() first, so that the data is on its way to disk and checked before the final name
    // appears. If the rename throws, m_committed stays false and the destructor removes the
    // temporary file.
    void commit() {
        std::filesystem::rename(m_temp, m_target);
        m_committed = true;
    }

  private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::ofstream m_out;
    bool m_committed = false;
};

// How many entries of a tree over `keyBytes`-byte keys a block of `blockSize` bytes holds.
std::size_t treeEntriesPerBlock(std::uint32_t blockSize, int keyBytes) {
    // The tail after each key holds the three shorts that writeIndex puts there: child, count and
    // a zero.
    return (blockSize - kBlockHeaderSize) / static_cast<std::size_t>(keyBytes + kTreeEntryTailSize);
}

struct IndexEntry {
    // Points into the BlockWriter's firstKeys(), so that writer must outlive the tree and take no
    // more records.
    const unsigned char* key;
    // In a leaf a block number of the indexed file, in higher levels a block number of the index
    // itself; both count from 1.
    std::uint16_t child;
    // Wider than the stored short, so that sums can be compared with the limit before they are
    // narrowed.
    std::uint32_t count;
};

// Builds the primary index blocks over the table's blocks: leaves hold each block's first key
// and record count, each higher level the first key and summed count of the blocks below, until
// one block (the root) remains. Blocks are numbered and chained level by level, leaves first.
struct IndexTree {
    // Block b of the file is blocks[b - 1], and the root is the last one.
    std::vector<std::vector<IndexEntry>> blocks;
    int levels = 0;
};

// The table's finish() must have run. With a capacity of 3 and seven table blocks, the leaves take
// 3, 3 and 1 entries as index blocks 1 to 3; their three parent entries fit in one block, so the
// root is block 4 and there are 2 levels. No table blocks gives an empty tree with 0 levels.
IndexTree buildIndexTree(const BlockWriter& table, int keyBytes, std::uint32_t indexBlockSize) {
    IndexTree tree;
    std::vector<IndexEntry> level;
    for (std::size_t i = 0; i < table.counts().size(); ++i) {
        level.push_back({table.firstKeys().data() + i * keyBytes, static_cast<std::uint16_t>(i + 1),
                         table.counts()[i]});
    }
    const std::size_t capacity = treeEntriesPerBlock(indexBlockSize, keyBytes);
    while (!level.empty()) {
        ++tree.levels;
        if (level.size() <= capacity) {
            tree.blocks.push_back(std::move(level));  // the root: no parent stores its sum
            break;
        }
        // A block's summed count goes into its parent entry, so it must fit a record short.
        std::vector<IndexEntry> parents;
        for (std::size_t i = 0; i < level.size();) {
            std::vector<IndexEntry> block;
            std::uint32_t sum = 0;
            // A block closes when it is full or when the next count would push its sum past 32767:
            // of three entries counting 15000 each, only two go in. The first entry is taken
            // regardless, so that i advances every time.
            while (i < level.size() && block.size() < capacity &&
                   (block.empty() || sum + level[i].count <= kMaxIndexShort)) {
                sum += level[i].count;
                block.push_back(level[i++]);
            }
            // Can hold only when a single entry is already over the limit by itself.
            if (sum > kMaxIndexShort) {
                throw MakeError(
                    "too many rows under one primary index entry; use a bigger --block-size");
            }
            tree.blocks.push_back(std::move(block));
            // The size is the number of the block just added, and the parent entry stores that
            // number as a record short.
            if (tree.blocks.size() > kMaxIndexShort) {
                throw MakeError(
                    "the primary index needs too many blocks; use a bigger --block-size");
            }
            parents.push_back({tree.blocks.back().front().key,
                               static_cast<std::uint16_t>(tree.blocks.size()), sum});
        }
        // When the count limit leaves one entry in every block, the new level is as long as the
        // old one and the loop would never reach a root.
        if (parents.size() == level.size()) {
            throw MakeError(
                "too many rows for the primary index's counts; use a bigger --block-size");
        }
        level = std::move(parents);
    }
    return tree;
}

// Expects the stream just past the index header. Element b becomes block b + 1, so its next link
// is b + 2, or 0 at the end, and its previous link is b.
void writeIndex(std::ofstream& out, const IndexTree& tree, int keyBytes, std::uint32_t blockSize) {
    const int entrySize = keyBytes + kTreeEntryTailSize;
    std::vector<unsigned char> block(blockSize);
    for (std::size_t b = 0; b < tree.blocks.size(); ++b) {
        std::fill(block.begin(), block.end(), 0);
        const auto& entries = tree.blocks[b];
        writeWord(block, 0, b + 1 < tree.blocks.size() ? static_cast<std::uint32_t>(b + 2) : 0);
        writeWord(block, 2, static_cast<std::uint32_t>(b));
        // buildIndexTree makes no empty blocks, so the subtraction cannot wrap.
        writeWord(block, 4, static_cast<std::uint32_t>((entries.size() - 1) * entrySize));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t at = kBlockHeaderSize + i * entrySize;
            std::memcpy(block.data() + at, entries[i].key, keyBytes);
            writeRecordShort(block, at + keyBytes, entries[i].child);
            // Narrowing is harmless because buildIndexTree limits the sums it passes up to 32767.
            writeRecordShort(block, at + keyBytes + 2,
                             static_cast<std::uint16_t>(entries[i].count));
            writeRecordShort(block, at + keyBytes + 4, 0);
        }
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(blockSize));
    }
}

// The block size (KiB) of a tree over the table's key: the table's, at most 2 KiB, doubled until
// a block holds three entries.
std::uint8_t indexBlockSizeCode(int tableCode, int keyBytes) {
    // A table with 32 KiB blocks starts at 2, one with 1 KiB blocks at 1. A 400-byte key fits at
    // most twice into 1 KiB, so the code is doubled to 2. Growth ends at 32 even if fewer than
    // three entries fit.
    int code = std::min(tableCode, 2);
    while (treeEntriesPerBlock(static_cast<std::uint32_t>(code) * 1024, keyBytes) < 3 &&
           code < 32) {
        code *= 2;
    }
    return static_cast<std::uint8_t>(code);
}

// Runs before any file is made. The block size is checked first because the record size test
// relies on it.
void checkOptions(const std::vector<FieldDefinition>& fields, const MakeOptions& options) {
    static constexpr int kSizes[] = {1, 2, 3, 4, 16, 32};
    if (std::find(std::begin(kSizes), std::end(kSizes), options.blockSizeKiB) == std::end(kSizes)) {
        throw MakeError("block size " + std::to_string(options.blockSizeKiB) +
                        " KiB is not one of 1, 2, 3, 4, 16, 32");
    }
    try {
        // Called only for its exception on an unknown code page; the result is not needed here.
        sortOrderFor(options.codePage);
    } catch (const std::invalid_argument& e) {
        throw MakeError(e.what());
    }
    if (fields.empty()) {
        throw MakeError("the field list is empty");
    }
    int recordSize = 0;
    for (const auto& f : fields) {
        recordSize += f.field.recordBytes();
    }
    // Guarantees that a .DB block holds at least one record, which BlockWriter depends on.
    if (recordSize + kBlockHeaderSize > options.blockSizeKiB * 1024) {
        throw MakeError("a record of " + std::to_string(recordSize) +
                        " bytes does not fit a block of " + std::to_string(options.blockSizeKiB) +
                        " KiB");
    }
}

// Writes the tree of an index file (.PX, .Ynn, .YGn) over the blocks of the file it indexes;
// `plan` describes the indexed file, `name` and `fileType` the tree's own file.
MakeResult writeTree(const std::filesystem::path& dir, const std::string& name,
                     std::uint8_t fileType, const HeaderPlan& plan, const BlockWriter& blocks,
                     int keyBytes, std::vector<std::unique_ptr<PendingFile>>& files) {
    // Starts from the indexed file's plan so that code page, key count and update time carry over;
    // what differs for the tree is replaced below.
    HeaderPlan index = plan;
    index.tableFileName = name;
    index.fileType = fileType;
    index.fieldNumbers.clear();
    index.indexFirstField = 0;
    // Keeps only the key fields, which come first in the plan, since tree entries hold no other
    // columns.
    index.fields.resize(plan.numKeyFields);
    index.blockSizeCode = indexBlockSizeCode(plan.blockSizeCode, keyBytes);
    const IndexTree tree = buildIndexTree(blocks, keyBytes, index.blockSize());
    std::uint32_t entries = 0;
    for (const auto& b : tree.blocks) {
        entries += static_cast<std::uint32_t>(b.size());
    }
    // An index counts its entries on all levels as its records, not the rows of the table.
    index.recordCount = entries;
    index.fileBlocks = static_cast<std::uint16_t>(tree.blocks.size());
    // The root is written last, so its number equals the block count. An empty tree has no blocks
    // but still names block 1.
    index.rootBlock = tree.blocks.empty() ? 1 : static_cast<std::uint16_t>(tree.blocks.size());
    index.indexLevels = static_cast<std::uint8_t>(tree.levels);
    // Handing the file to the caller's list postpones the rename until everything is written. The
    // reference below stays valid when the list grows, because the list holds pointers.
    files.push_back(std::make_unique<PendingFile>(dir / name));
    PendingFile& file = *files.back();
    // The tree is already complete in memory, so this header can be written first with its final
    // counts, unlike that of a .DB or .X file.
    const auto header = buildIndexHeader(index);
    file.out().write(reinterpret_cast<const char*>(header.data()),
                     static_cast<std::streamsize>(header.size()));
    writeIndex(file.out(), tree, keyBytes, index.blockSize());
    file.close();
    MakeResult result;
    result.indexBlocks = index.fileBlocks;
    result.indexLevels = tree.levels;
    return result;
}

// A secondary index to make: the table fields it holds and its two files' names.
struct SecondaryIndex {
    std::vector<std::size_t> fields;  // 0-based table fields
    std::string xName;
    std::string yName;
};

// Turns each list of field names into field positions and a pair of file names. The order within a
// list is kept, as it becomes the sort order of the index.
std::vector<SecondaryIndex> planSecondaryIndexes(
    const std::string& table, const std::vector<FieldDefinition>& fields,
    const std::vector<std::vector<std::string>>& lists) {
    std::vector<SecondaryIndex> indexes;
    int composites = 0;
    std::set<std::string> names;
    for (const auto& list : lists) {
        SecondaryIndex index;
        if (list.empty()) {
            throw MakeError("a secondary index needs at least one field");
        }
        for (const std::string& name : list) {
            const auto found =
                std::find_if(fields.begin(), fields.end(), [&](const FieldDefinition& d) {
                    // Compared without regard to ASCII case, the same way parseFieldList detects
                    // duplicate names, so at most one field can match.
                    return text::asciiUpper(d.field.rawName) == text::asciiUpper(name);
                });
            if (found == fields.end()) {
                throw MakeError("index field \"" + name + "\" is not a field of the table");
            }
            index.fields.push_back(static_cast<std::size_t>(found - fields.begin()));
        }
        std::string suffix;
        if (index.fields.size() == 1) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const std::size_t number = index.fields[0] + 1;
            // Field 26 gives "1A". The 255-field limit in parseFieldList keeps the number within
            // two hex digits.
            suffix = {kHex[number / 16], kHex[number % 16]};
        } else if (composites < 10) {
            // Composite names come from a counter, G0 to G9, not from the fields.
            suffix = "G" + std::to_string(composites++);
        } else {
            throw MakeError("a table can have at most 10 composite indexes here");
        }
        index.xName = table + ".X" + suffix;
        index.yName = table + ".Y" + suffix;
        // Only single-field indexes can collide here, since each composite gets a fresh suffix.
        if (!names.insert(index.xName).second) {
            throw MakeError("two indexes on field \"" + list[0] + "\"");
        }
        indexes.push_back(std::move(index));
    }
    return indexes;
}

// Leaves room at the start of a table-shaped file (.DB, .Xnn/.XGn) for the header that
// writeTableHeader puts there once the blocks are written.
void reserveTableHeader(PendingFile& file, const HeaderPlan& plan) {
    // The size must come out the same when the header is built later. Between the two calls only
    // counts and similar values may change in the plan, not its fields or names.
    const std::uint16_t headerSize = tableHeaderSize(plan);
    file.out().write(std::string(headerSize, '\0').data(), headerSize);
}

void writeTableHeader(PendingFile& file, const HeaderPlan& plan) {
    const auto header = buildTableHeader(plan);
    // Moves the write position back to the start, so it must follow the block writer's finish(); a
    // block flushed afterwards would land on top of the first ones.
    file.out().seekp(0);
    file.out().write(reinterpret_cast<const char*>(header.data()),
                     static_cast<std::streamsize>(header.size()));
}

// The order of the `recordSize`-byte records by their leading `keyBytes` bytes; records whose
// keys are equal keep their order.
std::vector<std::size_t> keyOrder(const std::vector<unsigned char>& records, int recordSize,
                                  int keyBytes) {
    const auto size = static_cast<std::size_t>(recordSize);
    std::vector<std::size_t> order(records.size() / size);
    // Row numbers are sorted instead of the records, which stay where they are. Comparing with
    // memcmp means the encoded key bytes alone decide the order.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::memcmp(records.data() + a * size, records.data() + b * size,
                           static_cast<std::size_t>(keyBytes)) < 0;
    });
    return order;
}

// The .X file of a secondary index: its header plan (the counts still to come), the table fields
// its records copy, and the sizes of its records and of its key.
struct IndexFileLayout {
    HeaderPlan plan;
    bool maintained = false;          // on a keyed table
    std::vector<std::size_t> copied;  // 0-based table fields, in the .X's order
    int recordSize = 0;
    int keyBytes = 0;
};

// An .X field that holds where the row is, not a table field.
FieldDescriptor positionField(const char* name, char type) {
    FieldDescriptor f;
    f.rawName = name;
    f.type = type;
    f.typeCode = fieldTypeCode(type);
    f.sizeByte = static_cast<std::uint8_t>(fixedFieldSize(type));
    return f;
}

// An .X file is itself a table. Maintained (on a keyed table): the index's fields and the table's
// key, keyed on them, then "Blk Num". Non-maintained: the index's fields, "Tup No" and "Blk Num",
// keyed on them, then "Tup Offset".
IndexFileLayout layOutIndexFile(const SecondaryIndex& index,
                                const std::vector<FieldDefinition>& fields,
                                const HeaderPlan& table) {
    // For an index on field 3 of a table keyed on field 1, the .X holds field 3, field 1 and "Blk
    // Num", with the first two as its key. On an unkeyed table it holds field 3, "Tup No", "Blk
    // Num" and "Tup Offset", with the first three as its key.
    IndexFileLayout layout;
    layout.maintained = table.numKeyFields > 0;
    const bool composite = index.fields.size() > 1;
    HeaderPlan& x = layout.plan;
    // Inherits block size, code page and update time from the table.
    x = table;
    x.tableFileName = index.xName;
    x.fields.clear();
    x.nextAutoIncrement = 0;
    layout.copied = index.fields;
    if (layout.maintained) {
        // Adding the table's unique key tells apart rows that share the same indexed value.
        for (std::size_t i = 0; i < table.numKeyFields; ++i) {
            layout.copied.push_back(i);
        }
    }
    for (const std::size_t f : layout.copied) {
        x.fields.push_back(fields[f].field);
        x.fieldNumbers.push_back(static_cast<std::uint16_t>(f + 1));
    }
    // Counted before the position fields are added, because the key length below is derived from
    // it.
    const std::size_t ownFields = x.fields.size();
    const auto addPosition = [&x](const char* name, char type) {
        x.fields.push_back(positionField(name, type));
        // A copied field carries its number in the table; a position field carries its own place
        // in the .X record.
        x.fieldNumbers.push_back(static_cast<std::uint16_t>(x.fields.size()));
    };
    if (!layout.maintained) {
        addPosition("Tup No", 'I');
    }
    addPosition("Blk Num", 'S');
    if (!layout.maintained) {
        addPosition("Tup Offset", 'S');
    }
    // The 2 stands for "Tup No" and "Blk Num", which belong to the key of a non-maintained index.
    x.numKeyFields = static_cast<std::uint16_t>(layout.maintained ? ownFields : ownFields + 2);
    x.fileType = layout.maintained ? (composite ? kMaintainedComposite : kMaintainedIndex)
                                   : (composite ? kCompositeIndex : kSecondaryIndex);
    x.indexFirstField = static_cast<std::uint8_t>(index.fields[0] + 1);
    for (std::size_t i = 0; i < x.fields.size(); ++i) {
        layout.recordSize += x.fields[i].recordBytes();
        layout.keyBytes += i < x.numKeyFields ? x.fields[i].recordBytes() : 0;
    }
    return layout;
}

// The .X records of the table's records, given in chain order `perBlock` to a block, in that
// order: each the bytes of the copied fields, then where the row is.
std::vector<unsigned char> indexRecords(const IndexFileLayout& layout,
                                        const std::vector<FieldDefinition>& fields,
                                        const std::vector<unsigned char>& records, int perBlock) {
    // Start of each table field within a table record, so that copied fields can be picked in any
    // order.
    std::vector<std::size_t> offsets;
    int recordSize = 0;
    for (const auto& f : fields) {
        offsets.push_back(static_cast<std::size_t>(recordSize));
        recordSize += f.field.recordBytes();
    }
    const HeaderPlan& x = layout.plan;
    const std::size_t ownFields = layout.copied.size();
    const std::size_t rows = records.size() / static_cast<std::size_t>(recordSize);
    std::vector<unsigned char> xRecords(rows * static_cast<std::size_t>(layout.recordSize));
    for (std::size_t row = 0; row < rows; ++row) {
        const unsigned char* from = records.data() + row * static_cast<std::size_t>(recordSize);
        unsigned char* to = xRecords.data() + row * static_cast<std::size_t>(layout.recordSize);
        for (const std::size_t f : layout.copied) {
            const auto bytes = static_cast<std::size_t>(fields[f].field.recordBytes());
            std::memcpy(to, from + offsets[f], bytes);
            to += bytes;
        }
        // Works out a row's place from its number alone. That holds because BlockWriter fills
        // every block but the last, so the records must be in chain order and perBlock must be the
        // table's own. With 10 records of 65 bytes to a block, row 23 (counted from 0) has "Tup
        // No" 24, "Blk Num" 3 and "Tup Offset" 3 × 65 = 195.
        const std::size_t inBlock = row % static_cast<std::size_t>(perBlock);
        const std::vector<std::size_t> values =
            layout.maintained
                ? std::vector<std::size_t>{row / perBlock + 1}
                : std::vector<std::size_t>{row + 1, row / perBlock + 1,
                                           inBlock * static_cast<std::size_t>(recordSize)};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const FieldDescriptor& f = x.fields[ownFields + i];
            // Passing the number as text puts it through the same encoder as cell values, so it
            // sorts by its bytes like any other key field.
            encodeValue(f, std::to_string(values[i]), x.codePage,
                        std::span<unsigned char>(to, static_cast<std::size_t>(f.recordBytes())));
            to += f.recordBytes();
        }
    }
    return xRecords;
}

// Writes a secondary index (.Xnn/.XGn) and its tree (.Ynn/.YGn) over the table's records, given
// in chain order `perBlock` to a block.
void writeSecondaryIndex(const std::filesystem::path& dir, const SecondaryIndex& index,
                         const std::vector<FieldDefinition>& fields, const HeaderPlan& table,
                         const std::vector<unsigned char>& records, int perBlock,
                         std::vector<std::unique_ptr<PendingFile>>& files) {
    // Lays out the .X, builds its records, writes them in key order and then puts a tree over its
    // blocks. The table's records are only read.
    IndexFileLayout layout = layOutIndexFile(index, fields, table);
    const std::vector<unsigned char> xRecords = indexRecords(layout, fields, records, perBlock);
    files.push_back(std::make_unique<PendingFile>(dir / index.xName));
    PendingFile& file = *files.back();
    reserveTableHeader(file, layout.plan);
    BlockWriter blocks(file.out(), layout.plan.blockSize(), layout.recordSize, layout.keyBytes);
    for (const std::size_t i : keyOrder(xRecords, layout.recordSize, layout.keyBytes)) {
        blocks.add(xRecords.data() + i * static_cast<std::size_t>(layout.recordSize));
    }
    blocks.finish();
    // The counts have to be in the plan before the header is built from it, and writeTree copies
    // the same plan.
    layout.plan.recordCount =
        static_cast<std::uint32_t>(xRecords.size() / static_cast<std::size_t>(layout.recordSize));
    layout.plan.fileBlocks = blocks.blocks();
    writeTableHeader(file, layout.plan);
    file.close();
    const bool composite = index.fields.size() > 1;
    // The tree is built over the blocks of the .X file, not those of the table, so it uses the .X
    // file's key length and first keys.
    writeTree(dir, index.yName, composite ? kCompositeTree : kSecondaryTree, layout.plan, blocks,
              layout.keyBytes, files);
}

// The table's name is a plain file name, and its directory exists.
void checkPlace(const std::filesystem::path& dir, const std::string& table) {
    // Both separators are refused on every platform, so the name cannot lead out of the directory.
    if (table.empty() || table.find_first_of("/\\") != std::string::npos) {
        throw MakeError("table name '" + table + "' must be a plain file name");
    }
    if (!std::filesystem::is_directory(dir)) {
        throw MakeError(dir.string() + ": no such directory");
    }
}

// The maker never writes over a file: none of the files it would make may exist.
void refuseExistingFiles(const std::filesystem::path& dir, const std::string& table,
                         const std::vector<SecondaryIndex>& secondaryIndexes) {
    // The .PX is checked for an unkeyed table too; an old one left beside the new .DB would look
    // like its index.
    std::vector<std::filesystem::path> made{dir / (table + ".DB"), dir / (table + ".PX")};
    for (const auto& index : secondaryIndexes) {
        made.push_back(dir / index.xName);
        made.push_back(dir / index.yName);
    }
    for (const auto& p : made) {
        if (std::filesystem::exists(p)) {
            throw MakeError(p.string() + ": already exists; remove it first");
        }
    }
}

// The .DB's header plan as the fields and options decide it (the counts still to come), and what
// writing its records needs.
struct TableLayout {
    HeaderPlan plan;
    int recordSize = 0;
    int keyBytes = 0;
    int autoIncrementField = -1;  // the first '+' field; -1 when there is none
};

// Relies on parseFieldList having put the key fields first: only then are the summed keyBytes the
// leading bytes of a record.
TableLayout layOutTable(const std::string& table, const std::vector<FieldDefinition>& fields,
                        const MakeOptions& options) {
    TableLayout layout;
    HeaderPlan& plan = layout.plan;
    plan.tableFileName = table + ".DB";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        plan.fields.push_back(fields[i].field);
        layout.recordSize += fields[i].field.recordBytes();
        if (fields[i].key) {
            ++plan.numKeyFields;
            layout.keyBytes += fields[i].field.recordBytes();
        }
        if (fields[i].field.type == '+' && layout.autoIncrementField < 0) {
            layout.autoIncrementField = static_cast<int>(i);
        }
    }
    plan.blockSizeCode = static_cast<std::uint8_t>(options.blockSizeKiB);
    plan.codePage = options.codePage;
    // An updateTime of 0 stands for the current time.
    plan.updateTime = options.updateTime ? options.updateTime : std::time(nullptr);
    return layout;
}

// What reading the rows found besides their records.
struct RowsRead {
    std::uint32_t rowCount = 0;
    std::int64_t maxAutoIncrement = 0;  // the largest value of the auto-increment field, or 0
};

// Reads the rows, one a line, and hands each, encoded as a record, to `take`. Throws MakeError
// naming the line and the field of a bad cell.
RowsRead readRows(std::istream& rows, const std::vector<FieldDefinition>& fields,
                  const TableLayout& layout,
                  const std::function<void(const std::vector<unsigned char>&)>& take) {
    RowsRead read;
    // One buffer serves all rows, so `take` must copy what it wants to keep before it returns.
    std::vector<unsigned char> record(static_cast<std::size_t>(layout.recordSize));
    std::string line;
    for (std::uint64_t lineNo = 1; std::getline(rows, line); ++lineNo) {
        const std::string at = "line " + std::to_string(lineNo);
        std::vector<std::string> cells;
        try {
            // An empty line yields one empty cell. In a table with a single field that is a row
            // holding null; otherwise the cell count below refuses it.
            cells = splitRow(line);
        } catch (const MakeError& e) {
            throw MakeError(at + ": " + e.what());
        }
        if (cells.size() != fields.size()) {
            throw MakeError(at + ": " + std::to_string(cells.size()) + " cells, the table has " +
                            std::to_string(fields.size()) + " fields");
        }
        // Clears the bytes of the previous row before encoding.
        std::fill(record.begin(), record.end(), 0);
        std::size_t offset = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const FieldDescriptor& f = fields[i].field;
            const std::span<unsigned char> out(record.data() + offset, f.recordBytes());
            try {
                encodeValue(f, cells[i], layout.plan.codePage, out);
            } catch (const ValueError& e) {
                throw MakeError(at + ", field \"" + f.rawName + "\": " + e.what());
            }
            // Runs after encodeValue has accepted the cell. Null cells are skipped, and the
            // starting value of 0 means negative numbers never count.
            if (static_cast<int>(i) == layout.autoIncrementField && !cells[i].empty()) {
                read.maxAutoIncrement =
                    std::max<std::int64_t>(read.maxAutoIncrement, std::stoll(cells[i]));
            }
            offset += f.recordBytes();
        }
        // The counter has 32 bits, so a return to 0 means it has wrapped.
        if (++read.rowCount == 0) {
            throw MakeError("too many rows");
        }
        take(record);
    }
    if (rows.bad()) {
        throw MakeError("error reading the rows");
    }
    return read;
}

// The order of a keyed table's records by their key; two rows with the same key are refused.
std::vector<std::size_t> uniqueKeyOrder(const std::vector<unsigned char>& records,
                                        const TableLayout& layout) {
    // Sorting brings equal keys together, so comparing neighbours finds every duplicate. The
    // stable order also makes the message name the earlier row first; rows count from 1 and match
    // the input lines.
    const std::vector<std::size_t> order = keyOrder(records, layout.recordSize, layout.keyBytes);
    const auto key = [&](std::size_t i) {
        return records.data() + i * static_cast<std::size_t>(layout.recordSize);
    };
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (std::memcmp(key(order[i - 1]), key(order[i]),
                        static_cast<std::size_t>(layout.keyBytes)) == 0) {
            throw MakeError("rows " + std::to_string(order[i - 1] + 1) + " and " +
                            std::to_string(order[i] + 1) + " have the same key");
        }
    }
    return order;
}

}  // namespace

std::vector<FieldDefinition> parseFieldList(std::string_view list) {
    std::vector<FieldDefinition> fields;
    std::set<std::string> names;
    bool keysEnded = false;
    std::size_t start = 0;
    // The <= lets an empty last item through to be refused, so neither a trailing comma nor an
    // empty list passes. After the last real item, start is one past the size and the loop ends.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        start = comma + 1;
        const std::size_t c1 = item.find(':');
        if (c1 == std::string_view::npos || c1 == 0) {
            throw MakeError("field list item '" + std::string(item) + "' is not NAME:TYPE[:key]");
        }
        const std::size_t c2 = item.find(':', c1 + 1);
        const std::string_view name = item.substr(0, c1);
        // For "Cliente:A4:key" the colons are at 7 and 10, so the type is the two characters from
        // position 8, "A4".
        const std::string_view type = item.substr(
            c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1);
        FieldDefinition definition{parseType(name, type), false};
        if (c2 != std::string_view::npos) {
            // The flag is case-sensitive, and a further colon makes it differ from "key" as well.
            if (item.substr(c2 + 1) != "key") {
                throw MakeError("field \"" + definition.field.rawName + "\": unknown flag '" +
                                std::string(item.substr(c2 + 1)) + "' (only 'key')");
            }
            definition.key = true;
        }
        if (definition.field.rawName.size() > 25) {
            throw MakeError("field name \"" + definition.field.rawName +
                            "\" is longer than 25 characters");
        }
        // The unsigned type makes bytes from 0x80 up compare as large values instead of negative
        // ones.
        for (unsigned char ch : definition.field.rawName) {
            if (ch < 0x20 || ch >= 0x7F) {
                throw MakeError("field name \"" + definition.field.rawName +
                                "\" must be printable ASCII");
            }
        }
        // Upper-cased for the comparison only, so "Nome" and "NOME" clash while the field keeps
        // its spelling.
        if (!names.insert(text::asciiUpper(definition.field.rawName)).second) {
            throw MakeError("field name \"" + definition.field.rawName + "\" is used twice");
        }
        // Index building treats the key as the leading bytes of each record, so a key field after
        // an ordinary one cannot be allowed.
        if (definition.key && keysEnded) {
            throw MakeError("key field \"" + definition.field.rawName +
                            "\" must come before the other fields");
        }
        keysEnded = keysEnded || !definition.key;
        fields.push_back(definition);
    }
    if (fields.size() > 255) {
        throw MakeError("a table holds at most 255 fields");
    }
    return fields;
}

// Works in one pass, so an escaped tab becomes cell text while a raw tab starts a new cell. There
// is at least one cell, even for an empty line. A backslash at the end of the line is refused like
// an unknown escape.
std::vector<std::string> splitRow(std::string_view line) {
    std::vector<std::string> cells(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            cells.emplace_back();
        } else if (c != '\\') {
            cells.back() += c;
        } else if (i + 1 < line.size() &&
                   (line[i + 1] == 't' || line[i + 1] == 'n' || line[i + 1] == '\\')) {
            // Steps over the escaped character, so that in "\\t" the second backslash is not read
            // as the start of another escape.
            const char e = line[++i];
            cells.back() += e == 't' ? '\t' : e == 'n' ? '\n' : '\\';
        } else {
            throw MakeError("unknown escape at column " + std::to_string(i + 1) +
                            " (only \\t, \\n and \\\\)");
        }
    }
    return cells;
}

MakeResult makeTable(const std::filesystem::path& dir, const std::string& table,
                     const std::vector<FieldDefinition>& fields, const MakeOptions& options,
                     std::istream& rows) {
    // Options, directory, index names and existing files are all checked before the first file is
    // created, so these errors leave nothing to clean up.
    checkOptions(fields, options);
    checkPlace(dir, table);
    const auto secondaryIndexes = planSecondaryIndexes(table, fields, options.indexes);
    refuseExistingFiles(dir, table, secondaryIndexes);
    TableLayout layout = layOutTable(table, fields, options);
    const bool keyed = layout.plan.numKeyFields > 0;

    // If anything below throws, the destructors of this file and of those in indexFiles remove the
    // temporary files that are not yet renamed.
    PendingFile db(dir / (table + ".DB"));
    // Must come before the first add(), as it moves the stream to where block 1 belongs.
    reserveTableHeader(db, layout.plan);
    BlockWriter blocks(db.out(), layout.plan.blockSize(), layout.recordSize, layout.keyBytes);
    std::vector<unsigned char> keyedRecords;  // keyed tables are sorted before they are written
    std::vector<unsigned char> chainRecords;  // in chain order, for the secondary indexes
    // Both paths below go through here, so chainRecords has the same order as the blocks. The copy
    // is skipped when no secondary index needs it.
    const auto addToChain = [&](const unsigned char* record) {
        blocks.add(record);
        if (!secondaryIndexes.empty()) {
            chainRecords.insert(chainRecords.end(), record, record + layout.recordSize);
        }
    };
    const RowsRead read =
        readRows(rows, fields, layout, [&](const std::vector<unsigned char>& record) {
            if (keyed) {
                keyedRecords.insert(keyedRecords.end(), record.begin(), record.end());
            } else {
                // Without a key the input order is the chain order, so rows are written as they
                // are read.
                addToChain(record.data());
            }
        });
    if (keyed) {
        for (const std::size_t i : uniqueKeyOrder(keyedRecords, layout)) {
            addToChain(keyedRecords.data() + i * static_cast<std::size_t>(layout.recordSize));
        }
    }
    blocks.finish();
    // Tighter than BlockWriter's own limit, because index entries store the table's block numbers
    // as record shorts.
    if (keyed && blocks.blocks() > kMaxIndexShort) {
        throw MakeError("a keyed table can have at most 32767 blocks; use a bigger --block-size");
    }

    HeaderPlan& plan = layout.plan;
    plan.recordCount = read.rowCount;
    plan.fileBlocks = blocks.blocks();
    // One more than the largest value read, so 1 when the column held only nulls, and 0 when the
    // table has no such field.
    plan.nextAutoIncrement =
        layout.autoIncrementField >= 0 ? static_cast<std::uint32_t>(read.maxAutoIncrement + 1) : 0;
    writeTableHeader(db, plan);
    db.close();

    MakeResult result{read.rowCount, blocks.blocks(), 0, 0, 0};
    std::vector<std::unique_ptr<PendingFile>> indexFiles;
    // A keyed table without rows still gets a .PX, consisting of a header with zero blocks and
    // levels.
    if (keyed) {
        const MakeResult index =
            writeTree(dir, table + ".PX", kPrimaryIndex, plan, blocks, layout.keyBytes, indexFiles);
        result.indexBlocks = index.indexBlocks;
        result.indexLevels = index.indexLevels;
    }
    for (const auto& index : secondaryIndexes) {
        writeSecondaryIndex(dir, index, fields, plan, chainRecords, blocks.perBlock(), indexFiles);
        ++result.secondaryIndexes;
    }
    // Renaming starts only after every file is written and closed. The .DB goes last, so the table
    // does not appear under its name before its indexes do.
    for (const auto& file : indexFiles) {
        file->commit();
    }
    db.commit();
    return result;
}

}  // namespace tools
