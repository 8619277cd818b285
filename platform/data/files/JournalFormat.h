#pragma once
// The bytes of a journal file, and what a file under the journal's name holds.
//
// Every version begins with the eight bytes "TAVJRNL" and the version's digit; a reader keeps
// the rules of every version it ever wrote, so that a journal left by a stopped pass of an
// earlier build is still recognised after an upgrade and put back where its own rules allow
// (a version it does not know is refused and left as it is, never taken for a torn journal).
// All numbers little-endian.
//
// Version 3 ("TAVJRNL3"), written now; its header fits in the first sector, so a power cut
// leaves it whole or not at all:
//   0  8  magic                     40 8  the table's file index (0 when not kept)
//   8  4  ranges                    48 4  1 when the file system keeps that index, else 0
//   12 4  fields a change may touch 52 4  0
//   16 8  payload bytes             56 8  the table's size
//   24 8  a number drawn for each step, so that no two steps' journals are alike
//   32 4  CRC-32C of the header: bytes 0..31 and 36..95
//   36 4  CRC-32C of the payload
//   64 32 the table header's watched bytes (TableSnapshot::header)
//   96    payload: per field a change may touch, its number (2), the length of its name (1) and
//         its name; then per range, its offset in the table (8), its length (4), the offset of
//         its record (8), the record's row identity (8), its bytes before the step, then the
//         bytes the step writes
//
// Version 2 ("TAVJRNL2"), until the journal named its fields and had a header checksum:
//   0  32 as version 3              40 8  the table's volume (st_dev; no longer compared)
//   32 8  FNV-1a (64 bits) of bytes 48 8  the table's file index
//         0..31 and of every byte   56 8  the table's size
//         from 40 on
//   64 28 the table header's watched bytes, then 4 zero bytes
//   96    payload: the ranges as in version 3
//
// Version 1 ("TAVJRNL1", until the journal was bound to its table):
//   0..39 as version 2; payload from 40: per range, offset (8), length (4), old bytes, new bytes
//
// What is ours: a file with a whole magic of a version we know and a checksum that holds (the
// header's in version 3, a torn step when only the payload's fails), or one whose first sector
// is zeros and that is no longer than the largest journal we write (what a cut leaves of a
// journal whose header never reached the disk). Anything else is another program's.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/files/JournalStep.h"
#include "platform/data/files/JournaledTable.h"

namespace files {

inline constexpr int kJournalVersion = 3;

// The largest journal a step writes; a larger step is refused before anything is written.
inline constexpr std::uint64_t kMaxJournalBytes = std::uint64_t(64) << 20;

// The smallest sector a disk writes whole: a journal's header lies inside its first one.
inline constexpr std::size_t kSectorBytes = 512;

// FNV-1a, 64 bits, continued from `hash`: the checksum of versions 1 and 2, and the rows'
// identities of every version.
std::uint64_t journalDigest(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL);

struct StoredRange {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t recordStart = 0;  // version 2 on
    std::uint64_t row = 0;          // version 2 on
    const char* oldBytes = nullptr;
    const char* newBytes = nullptr;
};

struct StoredJournal {
    enum class Content {
        // Ours, and no whole step: its step stopped before the journal was durable, so it never
        // wrote the table.
        Torn,
        Step,          // a whole step
        NewerVersion,  // "TAVJRNL" with a version this build does not know
        Foreign,       // anything else: not a journal of this program
    };
    Content content = Content::Foreign;
    int version = 0;
    // Version 2 on. Version 2 kept the file index whatever the file system, so it reads as kept.
    TableSnapshot table;
    std::vector<ChangeableField> fields;  // version 3
    std::vector<StoredRange> ranges;
};

// What `bytes` (a whole journal file) hold; the ranges point into `bytes`.
StoredJournal parseJournal(std::string_view bytes);

// The journal file's bytes for `step` of the table in state `table`, whose changes may touch
// `fields`, in the current version.
void serialiseJournal(const JournalStep& step, const TableSnapshot& table,
                      const std::vector<ChangeableField>& fields, std::uint64_t nonce,
                      std::vector<char>& out);

// The bytes serialiseJournal would write for a step of these ranges (the fields aside).
std::size_t journalSizeOf(std::size_t ranges, std::size_t rangeBytes);

// What a range takes in the journal file before its old bytes: its offset, length, record and
// row.
inline constexpr std::size_t kStoredRangeHeader = 28;

// Appends to `out` a range as the current version stores it: its numbers, then its `length` old
// bytes, then its new bytes.
void appendStoredRange(std::string& out, std::uint64_t offset, std::uint32_t length,
                       std::uint64_t recordStart, std::uint64_t row, const char* oldBytes,
                       const char* newBytes);

}  // namespace files
