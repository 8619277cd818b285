#pragma once
// The header at the start of every Paradox file (.DB, .PX, .Xnn/.XGn, .Ynn/.YGn): parsed and
// validated before anything else of the file is trusted, since a file's extension proves
// nothing (stray text files carry Paradox names).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace files {
class File;
}  // namespace files

namespace paradox {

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

struct FieldDescriptor {
    std::string rawName;  // as stored, in the table's code page
    std::uint8_t typeCode = 0;
    std::uint8_t sizeByte = 0;
    std::size_t offset = 0;  // within the record
    std::size_t width = 0;   // bytes in the record
};

struct Header {
    std::uint16_t recordSize = 0;
    std::uint16_t headerSize = 0;  // data block 1 starts here
    std::uint8_t fileType = 0;
    std::uint32_t blockSize = 0;  // bytes
    std::uint32_t recordCount = 0;
    std::uint16_t blocksInUse = 0;  // 0x0A
    std::uint16_t fileBlocks = 0;
    std::uint16_t firstBlock = 0;  // 0 when the chain is empty
    std::uint16_t lastBlock = 0;
    std::uint8_t indexFirstField = 0;  // X files: the table field the index starts with (1-based)
    std::uint16_t numFields = 0;
    std::uint16_t numKeyFields = 0;
    std::uint8_t version = 0;  // 3 = 3.0, 4 = 3.5, 9 = 4.x, 11 = 5.x, 12 = 7.x
    bool encrypted = false;
    bool writeProtected = false;
    // One of the "rebuild required" / "index update required" bytes is set.
    bool needsRebuild = false;
    std::optional<std::uint16_t> codePage;  // files from version 4 on
    // Tables and X files only (index trees have no names): every field, in record order.
    std::vector<FieldDescriptor> fields;
    // Secondary index files (.Xnn/.XGn) from version 4 on: for each of their fields, the number
    // (1-based) of the table field it holds.
    std::vector<std::uint16_t> fieldNumbers;

    // Maximum records a block holds.
    std::size_t recordsPerBlock() const { return (blockSize - 6) / recordSize; }
    // File offset of data block `block` (1-based).
    std::uint64_t blockOffset(std::uint16_t block) const {
        return headerSize + std::uint64_t(block - 1) * blockSize;
    }
};

// Reads and validates the header of `file`. A file that is too short, has values out of range,
// an unknown field type or field widths that do not add up to the record size raises
// EngineError naming the file and the fault.
Header readHeader(const files::File& file);

}  // namespace paradox
