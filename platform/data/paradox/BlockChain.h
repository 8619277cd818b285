#pragma once
// The chain of data blocks of a table, in logical order: from the header's first block along
// each block's `next` link. Free blocks are never on it; an emptied block may be.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace files {
class File;
}  // namespace files

namespace paradox {
struct Header;

struct BlockHeader {
    std::uint16_t next = 0;
    std::uint16_t previous = 0;
    std::int16_t lastRecordOffset = 0;  // (records - 1) * recordSize; negative when empty
};

struct ChainBlock {
    std::uint16_t number = 0;
    std::uint16_t records = 0;
};

constexpr std::size_t kBlockHeaderSize = 6;

BlockHeader parseBlockHeader(const unsigned char* bytes);

// The number of records a block header declares, validated against the block's capacity and
// the bytes present in the file (`available`, counted from the block's start: the last block
// may be short). Raises EngineError naming the file and block when they disagree.
std::uint16_t recordsInBlock(const BlockHeader& block, std::uint16_t number, const Header& header,
                             std::uint64_t available, const std::string& path);

// Walks the whole chain reading the 6-byte block headers, and checks it: block numbers in range,
// no block visited twice, `previous` links that match, the chain ending at the header's last
// block, and record counts that add up to the header's. Where the chain runs forward through
// the file, one read of 1 MiB serves the headers of the blocks in it; memory is 4 bytes per
// block (a chain has at most 65535 blocks) and the window.
std::vector<ChainBlock> walkChain(const files::File& file, const Header& header);

}  // namespace paradox
