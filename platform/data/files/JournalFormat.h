#pragma once
// The bytes of a journal file, and what a file under the journal's name holds.
//
// Every version begins with the eight bytes "TAVJRNL" and the version's digit; a reader keeps
// the rules of every version it ever wrote, so that a journal left by a stopped pass of an
// earlier build is still recognised after an upgrade and put back where its own rules allow
// (a version it does not know is refused and left as it is, never taken for a torn journal).
// All numbers little-endian; the checksum is FNV-1a (64 bits) of bytes 0..31 and of every byte
// from 40 on.
//
// Version 2 ("TAVJRNL2"):
//   0  8  magic          32 8  checksum
//   8  4  ranges         40 8  the table's volume (st_dev; the volume serial number)
//   12 4  0              48 8  the table's file index (st_ino; the file index)
//   16 8  payload bytes  56 8  the table's size
//   24 8  a number drawn for each step, so that no two steps' journals are alike
//   64 32 the table header's watched bytes (TableSnapshot::header)
//   96    payload: per range, its offset in the .DB (8), its length (4), the offset of its
//         record (8), the record's row identity (8), its bytes before the step, then the bytes
//         the step writes
//
// Version 1 ("TAVJRNL1", written until the journal was bound to its table):
//   0..39 as version 2; payload from 40: per range, offset (8), length (4), old bytes, new bytes

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/data/files/JournalStep.h"
#include "platform/data/files/JournaledTable.h"

namespace files {

inline constexpr int kJournalVersion = 2;

// FNV-1a, 64 bits, continued from `hash`.
std::uint64_t journalDigest(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL);

struct StoredRange {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t recordStart = 0;  // version 2
    std::uint64_t row = 0;          // version 2
    const char* oldBytes = nullptr;
    const char* newBytes = nullptr;
};

struct StoredJournal {
    enum class Content {
        // Our magic, or a part of it, or zeros, and no whole step under a checksum that
        // holds: its step stopped before the journal was durable, so it never wrote the table.
        Torn,
        Step,          // a whole step
        NewerVersion,  // "TAVJRNL" with a version this build does not know
        Foreign,       // anything else: not a journal of this program
    };
    Content content = Content::Foreign;
    int version = 0;
    TableSnapshot table;  // version 2
    std::vector<StoredRange> ranges;
};

// What `bytes` (a whole journal file) hold; the ranges point into `bytes`.
StoredJournal parseJournal(std::string_view bytes);

// The journal file's bytes for `step` of the table in state `table`, in the current version.
void serialiseJournal(const JournalStep& step, const TableSnapshot& table, std::uint64_t nonce,
                      std::vector<char>& out);

// The bytes serialiseJournal would write for a step of these ranges.
std::size_t journalSizeOf(std::size_t ranges, std::size_t rangeBytes);

}  // namespace files
