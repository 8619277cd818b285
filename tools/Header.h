#pragma once
// The header of a Paradox file (.DB, .PX, .Xnn/.XGn, .Ynn/.YGn): parsed for the checker and the
// dumper, built for the table maker. Offsets and meanings follow the Paradox format notes
// (FORMAT.md in the shared material); every read is bounds-checked. Fields, file types and
// members carry the names the driver's reader gives them (platform/data/paradox/Header.h), so
// the two readers can be compared line by line, though they share no code.

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

// A file that is not a valid Paradox file, or a fault in one; the message names the file.
class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// File types (byte 0x04).
enum FileType : std::uint8_t {
    kKeyedTable = 0,
    kPrimaryIndex = 1,
    kUnkeyedTable = 2,
    kSecondaryIndex = 3,       // non-maintained .Xnn
    kSecondaryTree = 4,        // .Ynn
    kMaintainedIndex = 5,      // maintained .Xnn
    kCompositeIndex = 6,       // non-maintained .XGn
    kCompositeTree = 7,        // .YGn
    kMaintainedComposite = 8,  // maintained .XGn
};

// Every block of a file (table, index or tree) opens with three words: the next block's number,
// the previous block's number and the offset of its last record.
constexpr int kBlockHeaderSize = 6;
// An entry of a tree (.PX, .Ynn/.YGn) is a key and then three record shorts: the block it points
// to, the number of records under that block, and a reserved zero.
constexpr int kTreeEntryTailSize = 6;

// Version byte at 0x39.
constexpr std::uint8_t kVersion3 = 0x03;
constexpr std::uint8_t kVersion7 = 0x0C;

struct FieldDescriptor {
    char type = 'A';            // the letter Paradox shows: A, D, S, I, $, N, L, M, B, +, #, ...
    std::uint8_t typeCode = 1;  // the byte stored in the header
    std::uint8_t sizeByte = 0;  // the size byte of the header
    std::string rawName;        // as stored; empty in .PX/.Y files, which carry no names

    // Bytes the field takes in a record (the size byte, except for BCD).
    int recordBytes() const;
};

// The letter of a type code, or 0 for a code Paradox does not define.
char fieldTypeLetter(std::uint8_t typeCode);
// The type code of a letter, or 0 when the letter names no type.
std::uint8_t fieldTypeCode(char letter);
// Size in the record of a type with a fixed size (D, S, I, $, N, L, +, T, @); 0 for the others.
int fixedFieldSize(char letter);

struct Header {
    std::uint16_t recordSize = 0;
    std::uint16_t headerSize = 0;
    std::uint8_t fileType = 0;
    std::uint8_t blockSizeCode = 0;  // KiB
    std::uint32_t recordCount = 0;
    std::uint16_t blocksInUse = 0;
    std::uint16_t fileBlocks = 0;
    std::uint16_t firstBlock = 0;
    std::uint16_t lastBlock = 0;
    std::uint16_t firstFreeBlock = 0;
    std::uint16_t rootBlock = 0;   // .PX/.Y
    std::uint8_t indexLevels = 0;  // .PX/.Y
    std::uint16_t numKeyFields = 0;
    std::uint8_t sortOrder = 0;
    std::uint8_t version = 0;
    bool encrypted = false;
    int codePage = 0;  // 0 when the file carries none (version 3, index trees)
    std::vector<FieldDescriptor> fields;
    std::vector<std::uint16_t> fieldNumbers;  // .DB/X of version 4 and later
    std::string sortOrderName;

    std::uint32_t blockSize() const { return blockSizeCode * 1024u; }
    bool isTable() const { return fileType == kKeyedTable || fileType == kUnkeyedTable; }
    bool isTree() const {
        return fileType == kPrimaryIndex || fileType == kSecondaryTree ||
               fileType == kCompositeTree;
    }
    bool isSecondaryIndex() const {
        return fileType == kSecondaryIndex || fileType == kMaintainedIndex ||
               fileType == kCompositeIndex || fileType == kMaintainedComposite;
    }
    bool isMaintainedIndex() const {
        return fileType == kMaintainedIndex || fileType == kMaintainedComposite;
    }
    // Bytes of the leading numKeyFields fields (for trees: of all their fields).
    int keyBytes() const;
};

// Parses and validates the header of a file's bytes. fileName names the file in errors.
Header parseHeader(std::span<const unsigned char> bytes, const std::string& fileName);

// What the table maker needs to build a Paradox 7 header.
struct HeaderPlan {
    std::string tableFileName;            // stored in the header, e.g. "Cad_Clientes.DB"
    std::vector<FieldDescriptor> fields;  // for a .PX: the key fields
    std::uint16_t numKeyFields = 0;
    std::uint8_t blockSizeCode = 2;
    int codePage = 1252;
    std::uint32_t recordCount = 0;
    std::uint16_t fileBlocks = 0;
    std::uint16_t rootBlock = 0;   // .PX only
    std::uint8_t indexLevels = 0;  // .PX only
    std::uint32_t nextAutoIncrement = 0;
    std::time_t updateTime = 0;
    // Secondary indexes: the file type (by default a keyed or unkeyed table, or a .PX), the
    // table field each field holds (by default 1..n) and the table field the index starts with.
    std::optional<std::uint8_t> fileType;
    std::vector<std::uint16_t> fieldNumbers;
    std::uint8_t indexFirstField = 0;

    std::uint32_t blockSize() const { return blockSizeCode * 1024u; }
};

// The sort order code and language-driver name used with a code page.
struct SortOrder {
    std::uint8_t code;
    const char* name;
};
// Throws std::invalid_argument for a code page the maker does not write.
SortOrder sortOrderFor(int codePage);

// The smallest header size (a multiple of 0x800) that holds a table's header.
std::uint16_t tableHeaderSize(const HeaderPlan& plan);

// A complete .DB (or .Xnn/.XGn) header (tableHeaderSize bytes) of Paradox 7.
std::vector<unsigned char> buildTableHeader(const HeaderPlan& plan);
// A complete .PX (or .Ynn/.YGn) header (0x800 bytes) of Paradox 7; plan.fields are the key
// fields of the file it indexes.
std::vector<unsigned char> buildIndexHeader(const HeaderPlan& plan);

}  // namespace tools
