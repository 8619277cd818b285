/*
 * Loads a whole Paradox file into memory, parses its header once, and hands out blocks as spans
 * into that buffer, so a span must not outlive its TableFile. The chain walk follows the next
 * links from the header's first block and checks what it finds against the header's counts, then
 * follows the free list to see that the two are disjoint. A tolerant caller collects all the
 * faults; a strict one gets the first as an exception. A separate lookup finds the sibling files
 * of a table by name.
 */
#include "tools/TableFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/text/AsciiCase.h"
#include "tools/Bytes.h"

namespace tools {

namespace {}  // namespace

TableFile::TableFile(const std::filesystem::path& path) : m_path(path) {
    std::error_code ec;
    // Tested first because on some platforms a stream opens a directory without complaint and
    // fails only on reading. The error_code overload keeps a failed lookup from throwing here; the
    // open below then reports it.
    if (std::filesystem::is_directory(path, ec)) {
        throw FormatError(path.string() + ": is a directory, not a Paradox file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FormatError(path.string() + ": cannot open the file");
    }
    m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw FormatError(path.string() + ": read error");
    }
    m_header = parseHeader(m_bytes, path.string());
}

std::span<const unsigned char> TableFile::block(std::uint16_t n) const {
    // Links use 0 for "no block", and numbering starts at 1. With a 2048-byte header and 2048-byte
    // blocks, block 3 starts at 2048 + 2 × 2048 = 6144.
    if (n == 0) {
        return {};
    }
    const std::size_t offset =
        m_header.headerSize + static_cast<std::size_t>(n - 1) * m_header.blockSize();
    if (offset >= m_bytes.size()) {
        return {};
    }
    const std::span<const unsigned char> all(m_bytes);
    return all.subspan(offset,
                       std::min<std::size_t>(m_header.blockSize(), m_bytes.size() - offset));
}

std::vector<ChainBlock> TableFile::walkChain(std::vector<std::string>& faults) const {
    const Header& h = m_header;
    const std::string file = m_path.string() + ": ";
    auto fault = [&](const std::string& text) { faults.push_back(file + text); };

    std::vector<ChainBlock> chain;
    std::set<std::uint16_t> visited;
    std::uint64_t records = 0;
    std::uint16_t previous = 0;
    for (std::uint16_t n = h.firstBlock; n != 0;) {
        const std::string at = "block " + std::to_string(n) + ": ";
        if (n > h.fileBlocks) {
            fault(at + "out of range (the header counts " + std::to_string(h.fileBlocks) +
                  " blocks)" + (previous ? ", linked from block " + std::to_string(previous) : ""));
            break;
        }
        // A second visit has to end the walk, since following the links again would loop forever.
        if (!visited.insert(n).second) {
            fault(at + "the chain comes back to it (cycle), from block " +
                  std::to_string(previous));
            break;
        }
        const auto bytes = block(n);
        // The last block may be cut short in the file, so the header words read below need this
        // check.
        if (bytes.size() < kBlockHeaderSize) {
            fault(at + "lies beyond the end of the file");
            break;
        }
        const std::uint16_t next = readWord(bytes, 0);
        const std::uint16_t prev = readWord(bytes, 2);
        // Read as signed because an empty block stores minus the record size. With 46-byte
        // records, 92 means three records (92 / 46 + 1) and -46 means none.
        const auto lastOffset = static_cast<std::int16_t>(readWord(bytes, 4));
        // A wrong back link is only reported; the walk depends on the next links and can go on.
        if (prev != previous) {
            fault(at + "prev link " + std::to_string(prev) + ", expected " +
                  std::to_string(previous));
        }
        int count = 0;
        if (lastOffset >= 0) {
            if (lastOffset % h.recordSize != 0) {
                fault(at + "last record offset " + std::to_string(lastOffset) +
                      " is not a multiple of the record size " + std::to_string(h.recordSize));
                break;
            }
            count = lastOffset / h.recordSize + 1;
        } else if (lastOffset != -static_cast<int>(h.recordSize)) {
            fault(at + "last record offset " + std::to_string(lastOffset) + " is invalid");
            break;
        }
        const std::size_t used = static_cast<std::size_t>(count) * h.recordSize;
        if (kBlockHeaderSize + used > bytes.size()) {
            fault(at + std::to_string(count) + " records do not fit the " +
                  std::to_string(bytes.size()) + " bytes of the block in the file");
            break;
        }
        chain.push_back({n, count, bytes.subspan(kBlockHeaderSize, used)});
        records += count;
        // Moves on only after a block is accepted, so a walk that breaks off normally adds a
        // wrong-end or wrong-count fault after the fault that stopped it.
        previous = n;
        n = next;
    }

    if (previous != h.lastBlock) {
        fault("the chain ends at block " + std::to_string(previous) +
              ", the header's last block is " + std::to_string(h.lastBlock));
    }
    if (records != h.recordCount) {
        fault("the chain holds " + std::to_string(records) + " records, the header says " +
              std::to_string(h.recordCount));
    }
    if (chain.size() != h.blocksInUse) {
        fault("the chain has " + std::to_string(chain.size()) + " blocks, the header says " +
              std::to_string(h.blocksInUse) + " in use");
    }
    if (h.blocksInUse > h.fileBlocks) {
        fault(std::to_string(h.blocksInUse) + " blocks in use but only " +
              std::to_string(h.fileBlocks) + " in the file");
    }
    const std::size_t fullEnd =
        h.headerSize + static_cast<std::size_t>(h.fileBlocks) * h.blockSize();
    // The last block may be short but must have at least one byte. With a 2048-byte header and
    // three 2048-byte blocks, sizes from 6145 to 8192 pass. Without blocks nothing is subtracted,
    // which keeps the value from falling below the header size.
    const std::size_t lastStart = fullEnd - (h.fileBlocks ? h.blockSize() : 0);
    if (m_bytes.size() > fullEnd || (h.fileBlocks > 0 && m_bytes.size() <= lastStart)) {
        fault("the file has " + std::to_string(m_bytes.size()) + " bytes, which does not match " +
              std::to_string(h.fileBlocks) + " blocks of " + std::to_string(h.blockSize()) +
              " bytes after a header of " + std::to_string(h.headerSize));
    }

    // Free blocks: a singly linked list from 0x4D, disjoint from the chain.
    std::set<std::uint16_t> freeBlocks;
    for (std::uint16_t n = h.firstFreeBlock; n != 0;) {
        // The order of the tests matters: a number enters freeBlocks only when it is in range and
        // the chain walk has not visited it.
        if (n > h.fileBlocks || visited.count(n) || !freeBlocks.insert(n).second) {
            fault("free block list: block " + std::to_string(n) +
                  " is out of range, in the chain or listed twice");
            break;
        }
        const auto bytes = block(n);
        if (bytes.size() < 2) {
            fault("free block list: block " + std::to_string(n) +
                  " lies beyond the end of the file");
            break;
        }
        n = readWord(bytes, 0);
    }
    return chain;
}

std::vector<ChainBlock> TableFile::chain() const {
    std::vector<std::string> faults;
    auto blocks = walkChain(faults);
    if (!faults.empty()) {
        // The first fault is the one met earliest in the walk; later ones are often its
        // consequences.
        throw FormatError(faults.front());
    }
    return blocks;
}

std::filesystem::path findFamilyFile(const std::filesystem::path& dbFile, const std::string& ext) {
    // A bare file name has an empty parent path, which cannot be listed, so the current directory
    // stands in for it.
    const auto dir = dbFile.has_parent_path() ? dbFile.parent_path() : std::filesystem::path(".");
    const std::string wanted = text::asciiLower(dbFile.stem().string() + "." + ext);
    std::error_code ec;
    // A directory that cannot be opened sets ec and yields no entries, which ends in the empty
    // path.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (text::asciiLower(entry.path().filename().string()) == wanted) {
            return entry.path();
        }
    }
    return {};
}

}  // namespace tools
