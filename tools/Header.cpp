/*
 * Reads Paradox headers into a Header and writes Paradox 7 ones from a HeaderPlan. parseHeader
 * checks the values at fixed offsets, walks the variable part with HeaderReader, and then tests
 * that fields, record size and block size agree. The two builders fill a zeroed buffer by offset
 * and share putCommon. The order of the variable part is spelled out separately in parseHeader,
 * tableHeaderBytesUsed and the builders, so a change to the layout has to be made in each. Type
 * codes, letters and fixed sizes come from kTypes.
 */
#include "tools/Header.h"

#include <algorithm>
#include <array>

#include "tools/Bytes.h"

namespace tools {

namespace {

struct TypeInfo {
    std::uint8_t code;
    char letter;
    int fixedSize;  // 0: the size byte gives it
};

// Searched by code or by letter, both of which are unique here. No entry uses 0 for either, so the
// lookups can return 0 for not found.
constexpr std::array<TypeInfo, 17> kTypes{{
    {0x01, 'A', 0},
    {0x02, 'D', 4},
    {0x03, 'S', 2},
    {0x04, 'I', 4},
    {0x05, '$', 8},
    {0x06, 'N', 8},
    {0x09, 'L', 1},
    {0x0C, 'M', 0},
    {0x0D, 'B', 0},
    {0x0E, 'F', 0},
    {0x0F, 'O', 0},
    {0x10, 'G', 0},
    {0x14, 'T', 4},
    {0x15, '@', 8},
    {0x16, '+', 4},
    {0x17, '#', 17},
    {0x18, 'Y', 0},
}};

// Field descriptors start at one of these two offsets, depending on hasV4Part.
constexpr std::size_t kFixedPartEnd = 0x58;
constexpr std::size_t kV4PartEnd = 0x78;
constexpr std::uint16_t kHeaderUnit = 0x800;
// buildTableHeader stores this at 0x25. parseHeader looks there for encryption in files without
// the part at 0x58, and this value does not count as such.
constexpr std::uint32_t kV4EncryptionMarker = 0xFF00FF00;

// Width of the slot for the table name, which is skipped whole however short the name is. The
// builders cut the name so that the last byte is left for the terminator.
std::size_t tableNameLength(std::uint8_t version) {
    return version >= kVersion7 ? 261 : 79;
}

// Version bytes 0x09 (4.x) and later carry the part at 0x58..0x77 in tables and X files.
bool hasV4Part(std::uint8_t version, std::uint8_t fileType) {
    // Trees lack this part whatever their version, so their descriptors begin at 0x58.
    const bool tableLike =
        fileType != kPrimaryIndex && fileType != kSecondaryTree && fileType != kCompositeTree;
    return version >= 5 && tableLike;
}

// A cursor over the header, limited to end so that reads cannot run on into the blocks behind it.
// end must not exceed bytes.size(), and m_pos has to be set before the first read. The file name
// is held by reference and must outlive the reader.
class HeaderReader {
  public:
    HeaderReader(std::span<const unsigned char> bytes, std::size_t end, const std::string& file)
        : m_bytes(bytes.first(end)), m_file(file) {}

    // byte, word and skip call this before they move, so m_pos does not pass the end and the start
    // iterator in cString stays valid.
    void need(std::size_t count, const char* what) const {
        if (m_pos + count > m_bytes.size()) {
            throw FormatError(m_file + ": header ends inside the " + what);
        }
    }
    std::uint8_t byte(const char* what) {
        need(1, what);
        return m_bytes[m_pos++];
    }
    std::uint16_t word(const char* what) {
        need(2, what);
        m_pos += 2;
        return readWord(m_bytes, m_pos - 2);
    }
    void skip(std::size_t count, const char* what) {
        need(count, what);
        m_pos += count;
    }
    // The terminator must lie inside the header; it is consumed but not returned. At the very end
    // of the header the search finds nothing and throws.
    std::string cString(const char* what) {
        const auto start = m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos);
        const auto nul = std::find(start, m_bytes.end(), 0);
        if (nul == m_bytes.end()) {
            throw FormatError(m_file + ": header ends inside the " + what);
        }
        std::string s(start, nul);
        m_pos += s.size() + 1;
        return s;
    }

    std::size_t m_pos = 0;

  private:
    std::span<const unsigned char> m_bytes;
    const std::string& m_file;
};

// The type decides what the size byte means: a length for A and Y, a digit count for #, and a
// value that must equal the one in kTypes for the other fixed types. What remains are blobs, so
// the last test depends on the earlier branches having taken everything else.
void validateField(const FieldDescriptor& f, const std::string& file) {
    const std::string where =
        file + ": field " + (f.rawName.empty() ? std::string() : "\"" + f.rawName + "\" ");
    const int fixed = fixedFieldSize(f.type);
    if (f.type == 'A' || f.type == 'Y') {
        if (f.sizeByte == 0) {
            throw FormatError(where + "has size 0");
        }
    } else if (f.type == '#') {
        // kTypes lists 17 bytes for #, so this branch must precede the fixed-size comparison,
        // which would refuse a digit count such as 4.
        if (f.sizeByte > 32) {
            throw FormatError(where + "has " + std::to_string(f.sizeByte) +
                              " BCD digits (at most 32)");
        }
    } else if (fixed != 0) {
        if (f.sizeByte != fixed) {
            throw FormatError(where + "of type " + f.type + " has size " +
                              std::to_string(f.sizeByte) + ", expected " + std::to_string(fixed));
        }
    } else if (f.sizeByte < 10) {  // blobs: leader + 10 bytes
        throw FormatError(where + "of type " + f.type + " is shorter than a blob pointer");
    }
}

// Does no bounds check: h must already have room for s and its terminator.
void putString(std::vector<unsigned char>& h, std::size_t& pos, const std::string& s) {
    std::copy(s.begin(), s.end(), h.begin() + static_cast<std::ptrdiff_t>(pos));
    pos += s.size() + 1;  // the header is zeroed, so the terminator is already there
}

// Counts one terminator per name, matching how far putString advances.
std::size_t fieldNameBytes(const std::vector<FieldDescriptor>& fields) {
    std::size_t n = 0;
    for (const auto& f : fields) {
        n += f.rawName.size() + 1;
    }
    return n;
}

// Adds up the same parts that buildTableHeader writes; a sum too small would let putString run
// past the buffer. One field named ID in code page 1252 takes 120 + 2 + 4 + 4 + 261 + 3 + 2 + 9 =
// 405 bytes.
std::size_t tableHeaderBytesUsed(const HeaderPlan& plan) {
    const std::size_t n = plan.fields.size();
    return kV4PartEnd + 2 * n + 4 + 4 * n + tableNameLength(kVersion7) +
           fieldNameBytes(plan.fields) + 2 * n +
           std::string(sortOrderFor(plan.codePage).name).size() + 1;
}

// Bytes every Paradox 7 file the maker writes shares.
void putCommon(std::span<unsigned char> h, const HeaderPlan& plan, std::uint16_t recordSize,
               std::uint8_t fileType) {
    writeWord(h, 0x00, recordSize);
    // h must span the whole header, because its length is stored as the header size.
    writeWord(h, 0x02, static_cast<std::uint16_t>(h.size()));
    h[0x04] = fileType;
    h[0x05] = plan.blockSizeCode;
    writeDword(h, 0x06, plan.recordCount);
    // The blocks are taken to be all in use and numbered from 1, so fileBlocks also serves as the
    // last block. Without blocks, first and last are both 0.
    writeWord(h, 0x0A, plan.fileBlocks);
    writeWord(h, 0x0C, plan.fileBlocks);
    writeWord(h, 0x0E, plan.fileBlocks == 0 ? 0 : 1);
    writeWord(h, 0x10, plan.fileBlocks);
    h[0x29] = sortOrderFor(plan.codePage).code;
    h[0x39] = kVersion7;
    writeWord(h, 0x3A, plan.fileBlocks);
}

}  // namespace

// For # the size byte counts digits, so it cannot give the width.
int FieldDescriptor::recordBytes() const {
    return type == '#' ? 17 : sizeByte;
}

char fieldTypeLetter(std::uint8_t typeCode) {
    for (const auto& t : kTypes) {
        if (t.code == typeCode) {
            return t.letter;
        }
    }
    return 0;
}

std::uint8_t fieldTypeCode(char letter) {
    for (const auto& t : kTypes) {
        if (t.letter == letter) {
            return t.code;
        }
    }
    return 0;
}

// A 0 means either an unknown letter or a type whose size byte decides. parseHeader refuses
// unknown codes first, so validateField meets only the second case.
int fixedFieldSize(char letter) {
    for (const auto& t : kTypes) {
        if (t.letter == letter) {
            return t.fixedSize;
        }
    }
    return 0;
}

// Every field of a tree belongs to its key, and buildIndexHeader leaves the count at 0x23 zero, so
// numKeyFields is not consulted for trees. For other files the minimum keeps the loop inside
// fields.
int Header::keyBytes() const {
    const std::size_t n =
        isTree() ? fields.size() : std::min<std::size_t>(numKeyFields, fields.size());
    int bytes = 0;
    for (std::size_t i = 0; i < n; ++i) {
        bytes += fields[i].recordBytes();
    }
    return bytes;
}

Header parseHeader(std::span<const unsigned char> bytes, const std::string& fileName) {
    // The reads below use fixed offsets up to 0x4E, so the fixed part must be present before any
    // of them.
    if (bytes.size() < kFixedPartEnd) {
        throw FormatError(fileName + ": too short for a Paradox header (" +
                          std::to_string(bytes.size()) + " bytes)");
    }
    Header h;
    h.recordSize = readWord(bytes, 0x00);
    h.headerSize = readWord(bytes, 0x02);
    h.fileType = bytes[0x04];
    h.blockSizeCode = bytes[0x05];
    h.recordCount = readDword(bytes, 0x06);
    h.blocksInUse = readWord(bytes, 0x0A);
    h.fileBlocks = readWord(bytes, 0x0C);
    h.firstBlock = readWord(bytes, 0x0E);
    h.lastBlock = readWord(bytes, 0x10);
    h.rootBlock = readWord(bytes, 0x1E);
    h.indexLevels = bytes[0x20];
    const std::uint16_t numFields = readWord(bytes, 0x21);
    h.numKeyFields = readWord(bytes, 0x23);
    h.sortOrder = bytes[0x29];
    h.version = bytes[0x39];
    h.firstFreeBlock = readWord(bytes, 0x4D);

    if (h.fileType > kMaintainedComposite) {
        throw FormatError(fileName + ": not a Paradox file (file type " +
                          std::to_string(h.fileType) + ")");
    }
    if (h.blockSizeCode < 1 || h.blockSizeCode > 32) {
        throw FormatError(fileName + ": not a Paradox file (block size code " +
                          std::to_string(h.blockSizeCode) + ")");
    }
    if (h.version < 3 || h.version > 15) {
        throw FormatError(fileName + ": not a Paradox file (version byte " +
                          std::to_string(h.version) + ")");
    }
    // This must pass before HeaderReader takes the first headerSize bytes of the file.
    if (h.headerSize < kFixedPartEnd || h.headerSize > bytes.size()) {
        throw FormatError(fileName + ": header size " + std::to_string(h.headerSize) +
                          " does not fit the file of " + std::to_string(bytes.size()) + " bytes");
    }
    if (numFields == 0 || numFields > 255) {
        throw FormatError(fileName + ": implausible number of fields " + std::to_string(numFields));
    }

    const bool v4 = hasV4Part(h.version, h.fileType);
    if (v4 && h.headerSize < kV4PartEnd) {
        throw FormatError(fileName + ": header size " + std::to_string(h.headerSize) +
                          " is too small for version byte " + std::to_string(h.version));
    }
    // With the part at 0x58 encryption shows at 0x5C, otherwise at 0x25. The size check above
    // guarantees that 0x5C and 0x6A exist when they are read.
    h.encrypted =
        v4 ? readDword(bytes, 0x5C) != 0
           : (readDword(bytes, 0x25) != 0 && readDword(bytes, 0x25) != kV4EncryptionMarker);
    h.codePage = v4 ? readWord(bytes, 0x6A) : 0;

    HeaderReader r(bytes, h.headerSize, fileName);
    r.m_pos = v4 ? kV4PartEnd : kFixedPartEnd;
    for (int i = 0; i < numFields; ++i) {
        FieldDescriptor f;
        f.typeCode = r.byte("field descriptors");
        f.sizeByte = r.byte("field descriptors");
        f.type = fieldTypeLetter(f.typeCode);
        if (f.type == 0) {
            throw FormatError(fileName + ": field " + std::to_string(i + 1) +
                              " has unknown type code " + std::to_string(f.typeCode));
        }
        h.fields.push_back(f);
    }
    r.skip(4, "field descriptors");
    // Trees store neither name pointers nor names, so their fields keep an empty rawName.
    const bool named = !h.isTree();
    if (named) {
        r.skip(4u * numFields, "field name pointers");
    }
    r.skip(tableNameLength(h.version), "table name");
    if (named) {
        // Names lie back to back with varying lengths, so they have to be read in order; the field
        // numbers start right after the last terminator.
        for (auto& f : h.fields) {
            f.rawName = r.cString("field names");
        }
        if (v4) {
            for (int i = 0; i < numFields; ++i) {
                h.fieldNumbers.push_back(r.word("field numbers"));
            }
            h.sortOrderName = r.cString("sort order name");
        }
    }

    int recordBytes = 0;
    for (const auto& f : h.fields) {
        validateField(f, fileName);
        recordBytes += f.recordBytes();
    }
    // A tree over one 4-byte key must state a record size of 4 + 6 = 10, while a table with the
    // same field states 4.
    const int expectedSize = recordBytes + (h.isTree() ? kTreeEntryTailSize : 0);
    if (h.recordSize != expectedSize) {
        throw FormatError(fileName + ": record size " + std::to_string(h.recordSize) +
                          " differs from the fields' " + std::to_string(expectedSize));
    }
    // At least one record must fit beside the block header: with block size code 1 a record can
    // take 1024 - 6 = 1018 bytes at most.
    if (h.recordSize + unsigned{kBlockHeaderSize} > h.blockSize()) {
        throw FormatError(fileName + ": record size " + std::to_string(h.recordSize) +
                          " does not fit a block of " + std::to_string(h.blockSize()) + " bytes");
    }
    if (h.numKeyFields > numFields) {
        throw FormatError(fileName + ": " + std::to_string(h.numKeyFields) +
                          " key fields but only " + std::to_string(numFields) + " fields");
    }
    return h;
}

// 850 and 437 give the same code and name, so only the code page word at 0x6A tells their tables
// apart. The names are string literals, so the pointer stays valid. The exception for other code
// pages also leaves tableHeaderSize and both builders.
SortOrder sortOrderFor(int codePage) {
    switch (codePage) {
        case 1252:
            return {0x4C, "DBWINUS0"};
        case 850:
            return {0x00, "ascii"};
        case 437:
            return {0x00, "ascii"};
        default:
            throw std::invalid_argument("code page " + std::to_string(codePage) +
                                        " is not one the table maker writes (1252, 850, 437)");
    }
}

std::uint16_t tableHeaderSize(const HeaderPlan& plan) {
    const std::size_t used = tableHeaderBytesUsed(plan);
    // Rounds up to whole units: 405 bytes used give 2048, exactly 2048 stays, and 2049 gives 4096.
    const std::size_t size = (used + kHeaderUnit - 1) / kHeaderUnit * kHeaderUnit;
    // 0xF800 is the largest multiple of 0x800 that fits the 16-bit header size.
    if (size > 0xF800) {
        throw std::invalid_argument("the field list does not fit a Paradox header");
    }
    return static_cast<std::uint16_t>(size);
}

// Offsets not set below stay zero, among them 0x5C, so parseHeader reads the result as not
// encrypted.
std::vector<unsigned char> buildTableHeader(const HeaderPlan& plan) {
    std::vector<unsigned char> h(tableHeaderSize(plan), 0);
    const auto n = static_cast<std::uint16_t>(plan.fields.size());
    int recordSize = 0;
    // Widths depend on type and sizeByte, but the descriptors written below take typeCode, so the
    // plan must set type and typeCode to match.
    for (const auto& f : plan.fields) {
        recordSize += f.recordBytes();
    }
    putCommon(h, plan, static_cast<std::uint16_t>(recordSize),
              plan.fileType.value_or(plan.numKeyFields > 0 ? kKeyedTable : kUnkeyedTable));
    h[0x15] = plan.indexFirstField;
    // The values below are those Paradox 7 tables in the corpus share; 0x12 numbers the files of
    // a family (table n, primary index n + 1).
    h[0x12] = 5;
    writeWord(h, 0x21, n);
    writeWord(h, 0x23, plan.numKeyFields);
    writeDword(h, 0x25, kV4EncryptionMarker);
    h[0x2D] = 2;  // changeCount1: Paradox uses a primary index only once this is at least 2
    h[0x3E] = 0x1F;
    h[0x3F] = 0x0F;
    writeDword(h, 0x49, plan.nextAutoIncrement);
    // The bytes really used, before rounding up to the header size.
    writeWord(h, 0x51, static_cast<std::uint16_t>(tableHeaderBytesUsed(plan)));
    h[0x56] = 0x20;
    writeWord(h, 0x58, 0x0100 | kVersion7);
    writeWord(h, 0x5A, 0x0100 | kVersion7);
    writeDword(h, 0x60, static_cast<std::uint32_t>(plan.updateTime));
    writeWord(h, 0x64, n + 1u);
    // 0x66 and 0x6E follow the name list's length in every Paradox 7 table of the corpus.
    const auto namesWord = static_cast<std::uint16_t>(297 + 6 * n + fieldNameBytes(plan.fields));
    // The sum equals the offset of the field number list less 0x58, as 297 is 0x78 + 4 + 261 -
    // 0x58. For one field named ID it is 306, and the list starts at 394. The word at 0x6E adds
    // the list's own 2 * n bytes.
    writeWord(h, 0x66, namesWord);
    writeWord(h, 0x6A, static_cast<std::uint16_t>(plan.codePage));
    h[0x6C] = 1;
    h[0x6D] = 1;
    writeWord(h, 0x6E, namesWord + 2u * n);
    writeWord(h, 0x70, 2);

    std::size_t pos = kV4PartEnd;
    for (const auto& f : plan.fields) {
        h[pos++] = f.typeCode;
        h[pos++] = f.sizeByte;
    }
    pos += 4 + 4 * n;  // in-memory pointers, meaningless on disk
    putString(h, pos, plan.tableFileName.substr(0, tableNameLength(kVersion7) - 1));
    // putString moved pos only past the name's text, so the position is worked out again from the
    // full slot width.
    pos = kV4PartEnd + 2 * n + 4 + 4 * n + tableNameLength(kVersion7);
    for (const auto& f : plan.fields) {
        putString(h, pos, f.rawName);
    }
    for (std::uint16_t i = 1; i <= n; ++i) {
        // An empty list means the fields are numbered 1 to n. A list shorter than fields makes
        // at() throw std::out_of_range.
        writeWord(h, pos, plan.fieldNumbers.empty() ? i : plan.fieldNumbers.at(i - 1u));
        pos += 2;
    }
    putString(h, pos, sortOrderFor(plan.codePage).name);
    return h;
}

// One unit is enough: with no names or name pointers, even 255 key fields take 88 + 510 + 4 + 261
// = 863 bytes. The fields' type and typeCode must match here too.
std::vector<unsigned char> buildIndexHeader(const HeaderPlan& plan) {
    std::vector<unsigned char> h(kHeaderUnit, 0);
    const auto n = static_cast<std::uint16_t>(plan.fields.size());
    int keyBytes = 0;
    for (const auto& f : plan.fields) {
        keyBytes += f.recordBytes();
    }
    // A tree entry is the key plus its tail, the same sum that parseHeader expects.
    putCommon(h, plan, static_cast<std::uint16_t>(keyBytes + kTreeEntryTailSize),
              plan.fileType.value_or(kPrimaryIndex));
    h[0x12] = 6;
    writeWord(h, 0x1E, plan.rootBlock);
    h[0x20] = plan.indexLevels;
    writeWord(h, 0x21, n);
    h[0x2C] = 2;  // equal to the table's 0x2D, as in 30 of the corpus's keyed tables
    writeDword(h, 0x49, 1);
    std::size_t pos = kFixedPartEnd;
    for (const auto& f : plan.fields) {
        h[pos++] = f.typeCode;
        h[pos++] = f.sizeByte;
    }
    pos += 4;
    // Nothing follows the name slot, so pos needs no correction afterwards.
    putString(h, pos, plan.tableFileName.substr(0, tableNameLength(kVersion7) - 1));
    // Counts the name slot at full width, so one key field gives 88 + 2 + 4 + 261 = 355.
    writeWord(h, 0x51,
              static_cast<std::uint16_t>(kFixedPartEnd + 2 * n + 4 + tableNameLength(kVersion7)));
    return h;
}

}  // namespace tools
