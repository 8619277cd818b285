#include "platform/data/paradox/BlockChain.h"

#include <algorithm>
#include <string>

#include "platform/data/files/File.h"
#include "platform/data/paradox/Faults.h"
#include "platform/data/paradox/Header.h"
#include "platform/data/paradox/ParadoxTexts.h"

namespace paradox {
namespace {

// Reads the block headers of a chain through a window of the file. One small read per block
// would cost a disk request per block on a cold cache (the headers of large blocks lie too far
// apart for the system's read-ahead). A chain mostly runs forward through the file: a header
// just past the window starts a large window, which serves the headers of many blocks (and the
// pass that follows finds the blocks in the cache); a header elsewhere, in a chain that jumps
// about, gets a read of one page, as before.
class HeaderWindow {
  public:
    explicit HeaderWindow(const files::File& file) : m_file(file) {}

    // Copies the `length` bytes at `offset` into `out`; false when the file ends before them.
    bool read(std::uint64_t offset, unsigned char* out, std::size_t length) {
        const std::uint64_t end = m_start + m_bytes.size();
        if (offset < m_start || offset + length > end) {
            const bool forward = offset >= end && offset < end + kLargeWindow;
            m_start = offset;
            m_bytes.resize(forward ? kLargeWindow : kSmallWindow);
            m_bytes.resize(
                m_file.readAt(files::FileOffset(offset), m_bytes.data(), m_bytes.size()));
            if (m_bytes.size() < length) {
                return false;
            }
        }
        std::copy_n(m_bytes.data() + (offset - m_start), length, out);
        return true;
    }

  private:
    static constexpr std::size_t kLargeWindow = std::size_t{1} << 20;
    static constexpr std::size_t kSmallWindow = 4096;

    const files::File& m_file;
    std::uint64_t m_start = 0;
    std::vector<unsigned char> m_bytes;
};

}  // namespace

BlockHeader parseBlockHeader(const unsigned char* bytes) {
    BlockHeader block;
    block.next = std::uint16_t(bytes[0] | (bytes[1] << 8));
    block.previous = std::uint16_t(bytes[2] | (bytes[3] << 8));
    block.lastRecordOffset = std::int16_t(std::uint16_t(bytes[4] | (bytes[5] << 8)));
    return block;
}

std::uint16_t recordsInBlock(const BlockHeader& block, std::uint16_t number, const Header& header,
                             std::uint64_t available, const std::string& path) {
    const int last = block.lastRecordOffset;
    if (last < 0) {
        // An emptied block keeps -recordSize; other negative values are not written by anyone.
        if (last != -int(header.recordSize)) {
            throwDamaged(path, texts::damage::invalidRecordOffset(number, last));
        }
        return 0;
    }
    if (last % header.recordSize != 0 ||
        std::size_t(last / header.recordSize) >= header.recordsPerBlock()) {
        throwDamaged(path, texts::damage::invalidRecordOffset(number, last));
    }
    const auto records = std::uint16_t(last / header.recordSize + 1);
    if (kBlockHeaderSize + std::uint64_t(records) * header.recordSize > available) {
        throwDamaged(path, texts::damage::blockCutShort(number));
    }
    return records;
}

std::vector<ChainBlock> walkChain(const files::File& file, const Header& header) {
    const std::string& path = file.path();
    const std::uint64_t fileSize = std::uint64_t(file.size());
    std::vector<ChainBlock> chain;
    std::vector<bool> seen(std::size_t(header.fileBlocks) + 1, false);
    std::uint64_t total = 0;
    std::uint16_t previous = 0;
    HeaderWindow window(file);
    for (std::uint16_t number = header.firstBlock; number != 0;) {
        if (number > header.fileBlocks) {
            throwDamaged(path, texts::damage::chainBeyondFile(number, header.fileBlocks));
        }
        if (seen[number]) {
            throwDamaged(path, texts::damage::chainCircle(number));
        }
        seen[number] = true;
        const std::uint64_t start = header.blockOffset(number);
        if (start + kBlockHeaderSize > fileSize) {
            throwDamaged(path, texts::damage::blockBeyondEnd(number));
        }
        unsigned char bytes[kBlockHeaderSize];
        if (!window.read(start, bytes, sizeof bytes)) {
            throwDamaged(path, texts::damage::fileEndsInBlockHeader(number));
        }
        const BlockHeader block = parseBlockHeader(bytes);
        if (block.previous != previous) {
            throwDamaged(path, texts::damage::linksBack(number, block.previous, previous));
        }
        const std::uint16_t records = recordsInBlock(block, number, header, fileSize - start, path);
        chain.push_back({number, records});
        total += records;
        previous = number;
        number = block.next;
    }
    if (previous != header.lastBlock) {
        throwDamaged(path, texts::damage::chainEndsElsewhere(previous, header.lastBlock));
    }
    if (total != header.recordCount) {
        throwDamaged(path, texts::damage::recordCountDisagrees(header.recordCount, total));
    }
    return chain;
}

}  // namespace paradox
