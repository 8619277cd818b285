/*
 * Takes and releases byte-range locks on an open file, in one try or by polling until a deadline.
 */
#include "platform/data/files/RowLock.h"

#include <thread>

#include "platform/data/files/File.h"

namespace files {
namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(10);

}  // namespace

bool tryLock(const File& file, LockRange range, LockKind kind) {
    return file.tryLock(range.offset, range.length, kind == LockKind::Exclusive);
}

bool lockWithin(const File& file, LockRange range, LockKind kind, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!tryLock(file, range, kind)) {
        // Checked only after a failed try, so a wait of zero still tries once. The last sleep may
        // pass the deadline, and one more try follows it.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
    return true;
}

void unlock(const File& file, LockRange range) {
    file.unlock(range.offset, range.length);
}

void unlockAll(const File& file, const std::vector<LockRange>& ranges) {
    if (!File::unlocksAdjoiningRangesAtOnce()) {
        for (const LockRange& range : ranges) {
            unlock(file, range);
        }
        return;
    }
    std::size_t first = 0;
    while (first < ranges.size()) {
        LockRange joined = ranges[first];
        std::size_t next = first + 1;
        // Joins neighbours in list order only: {100,10}, {110,5}, {200,1} release as 100..114,
        // then 200. Unsorted ranges are still released, in more calls.
        while (next < ranges.size() && ranges[next].offset == joined.offset + joined.length) {
            joined.length += ranges[next++].length;
        }
        unlock(file, joined);
        first = next;
    }
}

}  // namespace files
