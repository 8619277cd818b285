#include "platform/data/files/JournalFormat.h"

#include <algorithm>
#include <array>

namespace files {
namespace {

constexpr std::string_view kMagicStem = "TAVJRNL";
constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kChecksumAt = 32;
constexpr std::size_t kV1HeaderSize = 40;
constexpr std::size_t kV1RangeHeader = 12;
constexpr std::size_t kHeaderSize = 96;
constexpr std::size_t kRangeHeader = 28;
constexpr std::size_t kTableAt = 40;
// The table's volume, file index and size, then its watched header bytes.
constexpr std::size_t kWatchedAt = kTableAt + 24;
static_assert(kWatchedAt + kSnapshotHeaderBytes == kHeaderSize, "the binding fills the header");

template <typename T>
void put(std::vector<char>& out, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[at + i] = char((value >> (8 * i)) & 0xFF);
    }
}

template <typename T>
T get(const char* in) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= T(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return value;
}

std::uint64_t checksum(std::string_view journal) {
    return journalDigest(journal.substr(kV1HeaderSize),
                         journalDigest(journal.substr(0, kChecksumAt)));
}

bool isTornStart(std::string_view bytes) {
    const std::size_t stem = std::min(bytes.size(), kMagicStem.size());
    return bytes.substr(0, stem) == kMagicStem.substr(0, stem) ||
           std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// The ranges of a whole journal of `version` whose payload starts at `at`; false when the bytes
// do not make whole ranges.
bool parseRanges(std::string_view bytes, int version, std::size_t at, std::uint32_t count,
                 std::vector<StoredRange>& ranges) {
    const std::size_t rangeHeader = version == 1 ? kV1RangeHeader : kRangeHeader;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < rangeHeader) {
            return false;
        }
        const char* in = bytes.data() + at;
        StoredRange range;
        range.offset = get<std::uint64_t>(in);
        range.length = get<std::uint32_t>(in + 8);
        if (version >= 2) {
            range.recordStart = get<std::uint64_t>(in + 12);
            range.row = get<std::uint64_t>(in + 20);
        }
        at += rangeHeader;
        if ((bytes.size() - at) / 2 < range.length) {
            return false;
        }
        range.oldBytes = bytes.data() + at;
        range.newBytes = range.oldBytes + range.length;
        at += 2 * std::size_t(range.length);
        ranges.push_back(range);
    }
    return at == bytes.size();
}

}  // namespace

std::uint64_t journalDigest(std::string_view bytes, std::uint64_t hash) {
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

StoredJournal parseJournal(std::string_view bytes) {
    StoredJournal journal;
    if (bytes.size() < kMagicSize || bytes.substr(0, kMagicStem.size()) != kMagicStem) {
        journal.content =
            isTornStart(bytes) ? StoredJournal::Content::Torn : StoredJournal::Content::Foreign;
        return journal;
    }
    const char digit = bytes[kMagicStem.size()];
    if (digit != '1' && digit != '2') {
        journal.content = digit > '2' && digit <= '9' ? StoredJournal::Content::NewerVersion
                                                      : StoredJournal::Content::Foreign;
        return journal;
    }
    journal.version = digit - '0';
    journal.content = StoredJournal::Content::Torn;
    const std::size_t headerSize = journal.version == 1 ? kV1HeaderSize : kHeaderSize;
    if (bytes.size() < headerSize ||
        get<std::uint64_t>(bytes.data() + 16) != bytes.size() - headerSize ||
        get<std::uint64_t>(bytes.data() + kChecksumAt) != checksum(bytes)) {
        return journal;
    }
    if (journal.version >= 2) {
        const char* table = bytes.data() + kTableAt;
        journal.table.volume = get<std::uint64_t>(table);
        journal.table.index = get<std::uint64_t>(table + 8);
        journal.table.size = get<std::uint64_t>(table + 16);
        std::copy_n(bytes.data() + kWatchedAt, kSnapshotHeaderBytes, journal.table.header.begin());
    }
    if (!parseRanges(bytes, journal.version, headerSize, get<std::uint32_t>(bytes.data() + 8),
                     journal.ranges)) {
        journal.ranges.clear();
        return journal;
    }
    journal.content = StoredJournal::Content::Step;
    return journal;
}

std::size_t journalSizeOf(std::size_t ranges, std::size_t rangeBytes) {
    return kHeaderSize + ranges * kRangeHeader + rangeBytes;
}

void serialiseJournal(const JournalStep& step, const TableSnapshot& table, std::uint64_t nonce,
                      std::vector<char>& out) {
    out.assign(step.journalSize(), 0);
    std::copy(kMagicStem.begin(), kMagicStem.end(), out.begin());
    out[kMagicStem.size()] = char('0' + kJournalVersion);
    put<std::uint32_t>(out, 8, std::uint32_t(step.ranges().size()));
    put<std::uint64_t>(out, 16, std::uint64_t(out.size() - kHeaderSize));
    put<std::uint64_t>(out, 24, nonce);
    put<std::uint64_t>(out, kTableAt, table.volume);
    put<std::uint64_t>(out, kTableAt + 8, table.index);
    put<std::uint64_t>(out, kTableAt + 16, table.size);
    std::copy(table.header.begin(), table.header.end(), out.begin() + kWatchedAt);
    std::size_t at = kHeaderSize;
    for (const JournalStep::Range& range : step.ranges()) {
        put<std::uint64_t>(out, at, range.offset);
        put<std::uint32_t>(out, at + 8, range.length);
        put<std::uint64_t>(out, at + 12, range.recordStart);
        put<std::uint64_t>(out, at + 20, range.row);
        at += kRangeHeader;
        const std::string_view oldBytes = step.oldBytes(range);
        const std::string_view newBytes = step.newBytes(range);
        std::copy(oldBytes.begin(), oldBytes.end(), out.begin() + std::ptrdiff_t(at));
        at += range.length;
        std::copy(newBytes.begin(), newBytes.end(), out.begin() + std::ptrdiff_t(at));
        at += range.length;
    }
    put<std::uint64_t>(out, kChecksumAt, checksum({out.data(), out.size()}));
}

}  // namespace files
