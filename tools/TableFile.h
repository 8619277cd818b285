#pragma once
// A Paradox file read into memory, with bounds-checked access to its blocks and a walk of its
// block chain (the table's logical order) that names every fault it meets.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tools/Header.h"

namespace tools {

// One block of the chain: its number and the bytes of its live records.
struct ChainBlock {
    std::uint16_t number = 0;
    int records = 0;
    std::span<const unsigned char> data;  // records × recordSize bytes

    std::span<const unsigned char> record(int i, int recordSize) const {
        return data.subspan(static_cast<std::size_t>(i) * recordSize, recordSize);
    }
};

class TableFile {
  public:
    // Reads and parses the file; throws FormatError when it cannot be read or has no valid header.
    explicit TableFile(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return m_path; }
    std::string name() const { return m_path.filename().string(); }
    const Header& header() const { return m_header; }
    std::span<const unsigned char> bytes() const { return m_bytes; }

    // The bytes of block n as present in the file (the last block may be short); empty when the
    // block starts past the end of the file.
    std::span<const unsigned char> block(std::uint16_t n) const;

    // Walks the chain from the header's first block. Each fault (link out of range, cycle,
    // inconsistent prev link, bad record offset, end or counts differing from the header) is
    // appended to faults, prefixed with the file name; the walk stops where it cannot go on.
    std::vector<ChainBlock> walkChain(std::vector<std::string>& faults) const;

    // Like walkChain, but throws FormatError naming the first fault.
    std::vector<ChainBlock> chain() const;

  private:
    std::filesystem::path m_path;
    std::vector<unsigned char> m_bytes;
    Header m_header;
};

// The files of a table's family: the file beside dbFile whose stem is the same and whose
// extension is ext, compared without regard to case; empty when there is none.
std::filesystem::path findFamilyFile(const std::filesystem::path& dbFile, const std::string& ext);

}  // namespace tools
