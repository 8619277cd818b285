/*
 * Turns a step and a snapshot of its table into the bytes of a journal, and such bytes back into a
 * StoredJournal. parseJournal reads the version digit and hands over to the parser for that
 * layout; malformed bytes raise nothing, the verdict goes into `content`, and Journal decides from
 * it whether to undo, empty or refuse. Writing produces only the version 3 layout: header, fields,
 * ranges, then the checksums, which must come last. Parsed ranges point into the caller's bytes,
 * so that buffer must stay unchanged for as long as the StoredJournal is used.
 */
#include "platform/data/files/JournalFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/data/files/Crc32c.h"

namespace files {
namespace {

// Seven characters; the version digit follows as the eighth byte of kMagicSize.
constexpr std::string_view kMagicStem = "TAVJRNL";
constexpr std::size_t kMagicSize = 8;

// Where each number lies in the header (see JournalFormat.h).
constexpr std::size_t kRangeCountAt = 8;
constexpr std::size_t kFieldCountAt = 12;
constexpr std::size_t kPayloadSizeAt = 16;
constexpr std::size_t kNonceAt = 24;
constexpr std::size_t kChecksumAt = 32;         // versions 1 and 2: 8 bytes
constexpr std::size_t kHeaderChecksumAt = 32;   // version 3
constexpr std::size_t kPayloadChecksumAt = 36;  // version 3
constexpr std::size_t kIndexAt = 40;            // version 3
constexpr std::size_t kIndexKeptAt = 48;        // version 3
constexpr std::size_t kV2VolumeAt = 40;
// Version 2 has its volume at 40, so its index must be read from here and not from kIndexAt.
constexpr std::size_t kV2IndexAt = 48;
constexpr std::size_t kSizeAt = 56;
constexpr std::size_t kWatchedAt = 64;
constexpr std::size_t kHeaderSize = 96;
constexpr std::size_t kV1HeaderSize = 40;
// The binding fills the header, the header lies in the first sector, and version 2's volume is
// where version 3 has the index.
static_assert(kWatchedAt + kSnapshotHeaderBytes == kHeaderSize);
// With the header inside one sector, a header that never reached the disk shows as a first sector
// of zeros, which is what isCutBeforeItsHeader looks for.
static_assert(kHeaderSize <= kSectorBytes);
static_assert(kV2VolumeAt == kIndexAt);

// Per range: offset (8), length (4), record (8), row (8), kStoredRangeHeader in all; version 1
// has the first two only.
constexpr std::size_t kV1RangeHeader = 12;
constexpr std::size_t kRangeLengthAt = 8;
constexpr std::size_t kRangeRecordAt = 12;
constexpr std::size_t kRangeRowAt = 20;

// Numbers are stored little-endian.
template <typename T>
void put(char* out, T value) {
    if constexpr (std::endian::native == std::endian::little) {
        // Copied rather than assigned through a cast pointer, since the numbers of a range can lie
        // at any alignment.
        std::memcpy(out, &value, sizeof(T));
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out[i] = char((value >> (8 * i)) & 0xFF);
        }
    }
}

template <typename T>
void put(std::vector<char>& out, std::size_t at, T value) {
    // Nothing checks the bounds: `out` must already reach at + sizeof(T).
    put(out.data() + at, value);
}

template <typename T>
T get(const char* in) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
        // higher bits. Bytes 2C 01 00 00 give 0x012C, which is 300.
        value |= T(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return value;
}

// Digests bytes 0 to 31 and goes on from byte 40, leaving out the checksum's own eight bytes. The
// journal must have at least 40 bytes, or substr throws; parseFormerVersion checks the size first.
std::uint64_t formerChecksum(std::string_view journal) {
    return journalDigest(journal.substr(kV1HeaderSize),
                         journalDigest(journal.substr(0, kChecksumAt)));
}

// Covers bytes 0 to 31 and 36 to 95, all of the header but this checksum's own four bytes. The
// payload's checksum, at 36, is therefore covered and must be in place before this one is
// computed.
std::uint32_t headerChecksum(std::string_view journal) {
    return crc32c(journal.substr(kPayloadChecksumAt, kHeaderSize - kPayloadChecksumAt),
                  crc32c(journal.substr(0, kHeaderChecksumAt)));
}

// What a power cut can leave of a journal whose header never reached the disk: a first sector of
// zeros (the file grown, its sectors not yet written), no longer than any journal we write.
bool isCutBeforeItsHeader(std::string_view bytes) {
    const std::string_view first = bytes.substr(0, std::min(bytes.size(), kSectorBytes));
    // No bytes at all count as cut too, since all_of holds for an empty view.
    return bytes.size() <= kMaxJournalBytes &&
           std::all_of(first.begin(), first.end(), [](char c) { return c == '\0'; });
}

// The ranges of a whole journal of `version` from `at`; false when the bytes do not make whole
// ranges.
bool parseRanges(std::string_view bytes, int version, std::size_t at, std::uint32_t count,
                 std::vector<StoredRange>& ranges) {
    const std::size_t rangeHeader = version == 1 ? kV1RangeHeader : kStoredRangeHeader;
    for (std::uint32_t i = 0; i < count; ++i) {
        // `at` never passes the end of the bytes, here or below, so the unsigned subtraction
        // cannot wrap.
        if (bytes.size() - at < rangeHeader) {
            return false;
        }
        const char* in = bytes.data() + at;
        StoredRange range;
        range.offset = get<std::uint64_t>(in);
        range.length = get<std::uint32_t>(in + kRangeLengthAt);
        if (version >= 2) {
            range.recordStart = get<std::uint64_t>(in + kRangeRecordAt);
            range.row = get<std::uint64_t>(in + kRangeRowAt);
        }
        at += rangeHeader;
        // A range holds its old and its new bytes, so half of what is left must cover the length.
        // Halving avoids doubling a length read from the file, which could overflow. With 9 bytes
        // left, a length of 4 passes and 5 fails.
        if ((bytes.size() - at) / 2 < range.length) {
            return false;
        }
        range.oldBytes = bytes.data() + at;
        range.newBytes = range.oldBytes + range.length;
        at += 2 * std::size_t(range.length);
        ranges.push_back(range);
    }
    // Bytes left over after the last range make the journal invalid as well.
    return at == bytes.size();
}

// The fields of a whole version-3 journal from `at`, moving `at` past them; false when the bytes
// do not make whole fields.
bool parseFields(std::string_view bytes, std::size_t& at, std::uint32_t count,
                 std::vector<ChangeableField>& fields) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // Two bytes of field number and one of name length come before the name.
        if (bytes.size() - at < 3) {
            return false;
        }
        ChangeableField field;
        field.number = get<std::uint16_t>(bytes.data() + at);
        // Without the cast, a length of 128 or more could turn negative where char is signed.
        const std::size_t nameLength = static_cast<unsigned char>(bytes[at + 2]);
        at += 3;
        if (bytes.size() - at < nameLength) {
            return false;
        }
        field.name.assign(bytes.data() + at, nameLength);
        at += nameLength;
        fields.push_back(std::move(field));
    }
    return true;
}

// The header's checksum decides whether the file is ours, the payload's whether it holds a step.
// Ours without a whole payload is Torn, which Journal::undo empties without writing to the table.
void parseVersion3(std::string_view bytes, StoredJournal& journal) {
    if (bytes.size() < kHeaderSize ||
        get<std::uint32_t>(bytes.data() + kHeaderChecksumAt) != headerChecksum(bytes)) {
        journal.content = isCutBeforeItsHeader(bytes) ? StoredJournal::Content::Torn
                                                      : StoredJournal::Content::Foreign;
        return;
    }
    // Our header, whole: whatever follows is ours, a step when the payload is whole too.
    journal.content = StoredJournal::Content::Torn;
    const std::string_view payload = bytes.substr(kHeaderSize);
    // A journal of 500 bytes cut to 400 still states a payload of 404 while 304 are there, so it
    // stays Torn.
    if (get<std::uint64_t>(bytes.data() + kPayloadSizeAt) != payload.size() ||
        get<std::uint32_t>(bytes.data() + kPayloadChecksumAt) != crc32c(payload)) {
        return;
    }
    const char* header = bytes.data();
    journal.table.index = get<std::uint64_t>(header + kIndexAt);
    journal.table.indexKept = get<std::uint32_t>(header + kIndexKeptAt) != 0;
    journal.table.size = get<std::uint64_t>(header + kSizeAt);
    std::copy_n(header + kWatchedAt, kSnapshotHeaderBytes, journal.table.header.begin());
    std::size_t at = kHeaderSize;
    // The fields must be parsed first: parseFields moves `at` to where the ranges begin.
    if (!parseFields(bytes, at, get<std::uint32_t>(header + kFieldCountAt), journal.fields) ||
        !parseRanges(bytes, 3, at, get<std::uint32_t>(header + kRangeCountAt), journal.ranges)) {
        journal.fields.clear();
        journal.ranges.clear();
        return;
    }
    journal.content = StoredJournal::Content::Step;
}

// Versions 1 and 2 have one checksum over everything: a file that fails it cannot be told from
// another program's, so it is left alone.
void parseFormerVersion(std::string_view bytes, StoredJournal& journal) {
    // Foreign stands until every check has passed, so each early return leaves the file to be
    // refused.
    journal.content = StoredJournal::Content::Foreign;
    const std::size_t headerSize = journal.version == 1 ? kV1HeaderSize : kHeaderSize;
    // The size is tested first because the reads and formerChecksum after it need a whole header.
    if (bytes.size() < headerSize ||
        get<std::uint64_t>(bytes.data() + kPayloadSizeAt) != bytes.size() - headerSize ||
        get<std::uint64_t>(bytes.data() + kChecksumAt) != formerChecksum(bytes)) {
        return;
    }
    if (journal.version == 2) {
        const char* header = bytes.data();
        journal.table.index = get<std::uint64_t>(header + kV2IndexAt);
        // Version 2 stores no such flag; its index is taken as kept, so requireSameTable compares
        // it whenever the table keeps one now.
        journal.table.indexKept = true;
        journal.table.size = get<std::uint64_t>(header + kSizeAt);
        std::copy_n(header + kWatchedAt, kSnapshotHeaderBytes, journal.table.header.begin());
    }
    if (parseRanges(bytes, journal.version, headerSize,
                    get<std::uint32_t>(bytes.data() + kRangeCountAt), journal.ranges)) {
        journal.content = StoredJournal::Content::Step;
    } else {
        journal.ranges.clear();
    }
}

}  // namespace

// Passing the digest of one piece as `hash` for the next gives the digest of both joined, as
// formerChecksum does. Journals of versions 1 and 2 on disk depend on these exact steps.
std::uint64_t journalDigest(std::string_view bytes, std::uint64_t hash) {
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

StoredJournal parseJournal(std::string_view bytes) {
    StoredJournal journal;
    // A file too short for the magic is judged by its bytes alone: zeros or nothing at all is
    // Torn, anything else Foreign.
    if (bytes.size() < kMagicSize || bytes.substr(0, kMagicStem.size()) != kMagicStem) {
        journal.content = isCutBeforeItsHeader(bytes) ? StoredJournal::Content::Torn
                                                      : StoredJournal::Content::Foreign;
        return journal;
    }
    const char digit = bytes[kMagicStem.size()];
    if (digit < '1' || digit > '9') {
        journal.content = StoredJournal::Content::Foreign;
        return journal;
    }
    journal.version = digit - '0';
    // The bytes of a newer version are not interpreted, only reported, since their layout is
    // unknown here.
    if (journal.version > kJournalVersion) {
        journal.content = StoredJournal::Content::NewerVersion;
    } else if (journal.version == 3) {
        parseVersion3(bytes, journal);
    } else {
        parseFormerVersion(bytes, journal);
    }
    return journal;
}

void appendStoredRange(std::string& out, std::uint64_t offset, std::uint32_t length,
                       std::uint64_t recordStart, std::uint64_t row, const char* oldBytes,
                       const char* newBytes) {
    const std::size_t at = out.size();
    // Growing `out` may move its storage, so the write pointer is taken afterwards, and oldBytes
    // and newBytes must not point into `out`. A range of 10 bytes adds 28 + 20 = 48.
    out.resize(at + kStoredRangeHeader + 2 * std::size_t(length));
    char* range = out.data() + at;
    put(range, offset);
    put(range + kRangeLengthAt, length);
    put(range + kRangeRecordAt, recordStart);
    put(range + kRangeRowAt, row);
    std::memcpy(range + kStoredRangeHeader, oldBytes, length);
    std::memcpy(range + kStoredRangeHeader + length, newBytes, length);
}

// `rangeBytes` has to count old and new bytes together. Two ranges of 10 bytes each give 96 + 56 +
// 40 = 192; the fields are not included, serialiseJournal adds them.
std::size_t journalSizeOf(std::size_t ranges, std::size_t rangeBytes) {
    return kHeaderSize + ranges * kStoredRangeHeader + rangeBytes;
}

void serialiseJournal(const JournalStep& step, const TableSnapshot& table,
                      const std::vector<ChangeableField>& fields, std::uint64_t nonce,
                      std::vector<char>& out) {
    std::size_t fieldBytes = 0;
    for (const ChangeableField& field : fields) {
        // The name's length is stored in one byte, so longer names are cut at 255. The loop that
        // writes them must cut alike, or the ranges would not end where the buffer does.
        fieldBytes += 3 + std::min<std::size_t>(field.name.size(), 255);
    }
    // Refilled with zeros because the caller reuses the buffer: header bytes that no field sets,
    // 52 to 55, would otherwise keep what they held before.
    out.assign(step.journalSize() + fieldBytes, 0);
    std::copy(kMagicStem.begin(), kMagicStem.end(), out.begin());
    out[kMagicStem.size()] = char('0' + kJournalVersion);
    put<std::uint32_t>(out, kRangeCountAt, std::uint32_t(step.ranges().size()));
    put<std::uint32_t>(out, kFieldCountAt, std::uint32_t(fields.size()));
    put<std::uint64_t>(out, kPayloadSizeAt, std::uint64_t(out.size() - kHeaderSize));
    // Journal raises the nonce for each commit, so two journals of the same step still differ in
    // their header.
    put<std::uint64_t>(out, kNonceAt, nonce);
    put<std::uint64_t>(out, kIndexAt, table.indexKept ? table.index : 0);
    put<std::uint32_t>(out, kIndexKeptAt, table.indexKept ? 1 : 0);
    put<std::uint64_t>(out, kSizeAt, table.size);
    std::copy(table.header.begin(), table.header.end(), out.begin() + kWatchedAt);
    std::size_t at = kHeaderSize;
    for (const ChangeableField& field : fields) {
        const std::size_t nameLength = std::min<std::size_t>(field.name.size(), 255);
        put<std::uint16_t>(out, at, field.number);
        out[at + 2] = char(nameLength);
        std::copy_n(field.name.begin(), nameLength, out.begin() + std::ptrdiff_t(at + 3));
        at += 3 + nameLength;
    }
    // Already in the layout appendStoredRange writes, and must fill the rest of the buffer
    // exactly, as parseRanges accepts no leftover bytes.
    const std::string_view ranges = step.storedRanges();
    std::copy(ranges.begin(), ranges.end(), out.begin() + std::ptrdiff_t(at));
    // A view of the live buffer, so the header checksum below sees the payload checksum just
    // stored. `out` must not be resized from here on.
    const std::string_view bytes(out.data(), out.size());
    put<std::uint32_t>(out, kPayloadChecksumAt, crc32c(bytes.substr(kHeaderSize)));
    put<std::uint32_t>(out, kHeaderChecksumAt, headerChecksum(bytes));
}

}  // namespace files
